#include "PropertiesDialog.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <cmath>

#include "AVBased/avbase_types.h"
#include "MyMessageBox.h"
#include "StreamSelection.h"
#include "VideoItem.h"
#include "messageutils.h"
#include "sysutils_sync.h"
#include "ui_PropertiesDialog.h"

namespace {

constexpr int kMbpsAbove = 100000000;
constexpr int kBitsPerMbit = 1000000;
constexpr int kBitsPerKbit = 1000;

QString hexId(int id) {
    return QStringLiteral("0x%1").arg(QString::number(static_cast<unsigned>(id), 16));
}

QString utf8(const char* text) {
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

const AVBased::StreamInfo* streamAt(const AVBased::MovieInfo* movie, int position) {
    if (movie == nullptr || movie->streams == nullptr || position < 0 ||
        static_cast<uint32_t>(position) >= movie->streamCount) {
        return nullptr;
    }
    return &movie->streams[position];
}

// A position in a list of count entries: as given, -1 for none, the first
// entry for one the list does not have (taken from another movie).
int positionIn(int wanted, int count) {
    if (wanted < 0) {
        return -1;
    }
    return wanted < count ? wanted : (count > 0 ? 0 : -1);
}

}  // namespace

PropertiesDialog::PropertiesDialog(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)),
      ui(new Ui_PropertiesDialogClass) {
    setObjectName(QStringLiteral("PropertiesDialog"));
    retranslate();
    ui->setupUi(contentWidget());
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this,
            &PropertiesDialog::on_buttonBox_accepted);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this,
            &PropertiesDialog::on_buttonBox_rejected);
    connect(ui->cbbMovieID, qOverload<int>(&QComboBox::activated), this,
            &PropertiesDialog::on_cbbMovieID_activated);
    connect(ui->cbbaStreamID, qOverload<int>(&QComboBox::activated), this,
            &PropertiesDialog::on_cbbaStreamID_activated);
    connect(ui->cbbvStreamID, qOverload<int>(&QComboBox::activated), this,
            &PropertiesDialog::on_cbbvStreamID_activated);
    clearProperties();
    setFixedSizeWindow(true);
    setDialogMode(true);
}

PropertiesDialog::~PropertiesDialog() = default;

void PropertiesDialog::retranslate() {
    setWindowTitle(tr("Properties", "属性"));
}

QString PropertiesDialog::videoBitRateText(int bitsPerSecond) {
    if (bitsPerSecond <= 0) {
        // The container does not tell the stream's rate.
        return tr("N/A", "不可用");
    }
    if (bitsPerSecond > kMbpsAbove) {
        return QStringLiteral("%1mbps").arg(bitsPerSecond / kBitsPerMbit);
    }
    return QStringLiteral("%1kbps").arg(bitsPerSecond / kBitsPerKbit);
}

QString PropertiesDialog::frameRateText(uint32_t numerator, uint32_t denominator) {
    if (denominator == 0) {
        return tr("N/A", "不可用");
    }
    return QStringLiteral("%1").arg(static_cast<double>(numerator) / denominator);
}

QString PropertiesDialog::durationText(double seconds) {
    const int hours = static_cast<int>(seconds / 3600);
    const int minutes = static_cast<int>((seconds - hours * 3600) / 60);
    const int rest = static_cast<int>(seconds - hours * 3600 - minutes * 60);
    return QString::asprintf("%02d:%02d:%02d", hours, minutes, rest);
}

void PropertiesDialog::setTaskItem(VideoItem* task) {
    m_pTask = task;
    if (task == nullptr) {
        clearProperties();
        return;
    }
    m_nMovie = task->GetCurrentMovie();
    m_nVideo = task->GetCurrentVideo();
    m_nAudio = task->GetCurrentAudio();
    fillProperties(m_nMovie, m_nAudio, m_nVideo);
}

void PropertiesDialog::clearProperties() {
    ui->leFileName->clear();
    for (QLineEdit* field :
         {ui->levFormat, ui->levResolution, ui->levFrameRate, ui->levBitRate, ui->levDuration,
          ui->leaFormat, ui->leaSampleRate, ui->leaChannels, ui->leaBitRate, ui->leaDuration}) {
        field->clear();
    }
    ui->cbbMovieID->clear();
    ui->cbbvStreamID->clear();
    ui->cbbaStreamID->clear();
}

void PropertiesDialog::fillProperties(int movie, int audio, int video) {
    clearProperties();
    if (m_pTask == nullptr) {
        return;
    }
    ui->leFileName->setText(m_pTask->GetTaskFullPath());
    const int movies = static_cast<int>(m_pTask->GetMovieCount());
    for (int i = 0; i < movies; ++i) {
        const AVBased::MovieInfo* info = m_pTask->GetMovieInfo(i);
        ui->cbbMovieID->addItem(hexId(info != nullptr ? info->id : 0));
    }
    if (movie < 0 || movie >= movies) {
        return;
    }
    ui->cbbMovieID->setCurrentIndex(movie);
    const AVBased::MovieInfo* info = m_pTask->GetMovieInfo(movie);
    const StreamSelection selection = m_pTask->GetStreamSelection(movie);
    const QString duration = durationText(m_pTask->GetDuration());

    const int videos = selection.GetVideoStreamCount();
    for (int i = 0; i < videos; ++i) {
        const AVBased::StreamInfo* stream = streamAt(info, selection.GetVideoStreamIndex(i));
        ui->cbbvStreamID->addItem(hexId(stream != nullptr ? stream->id : 0));
    }
    const int videoAt = positionIn(video, videos);
    ui->cbbvStreamID->setCurrentIndex(videoAt);
    if (const AVBased::StreamInfo* stream =
            videoAt >= 0 ? streamAt(info, selection.GetVideoStreamIndex(videoAt)) : nullptr) {
        ui->levFormat->setText(utf8(stream->codec));
        ui->levResolution->setText(QStringLiteral("%1x%2").arg(stream->width).arg(stream->height));
        ui->levFrameRate->setText(frameRateText(AVBased::FrameRateNumerator(stream->frameRate),
                                                AVBased::FrameRateDenominator(stream->frameRate)));
        ui->levBitRate->setText(videoBitRateText(stream->bitRate));
        ui->levDuration->setText(duration);
    }

    const int audios = selection.GetAudioStreamCount();
    for (int i = 0; i < audios; ++i) {
        const AVBased::StreamInfo* stream = streamAt(info, selection.GetAudioStreamIndex(i));
        ui->cbbaStreamID->addItem(hexId(stream != nullptr ? stream->id : 0));
    }
    const int audioAt = positionIn(audio, audios);
    ui->cbbaStreamID->setCurrentIndex(audioAt);
    if (const AVBased::StreamInfo* stream =
            audioAt >= 0 ? streamAt(info, selection.GetAudioStreamIndex(audioAt)) : nullptr) {
        ui->leaFormat->setText(utf8(stream->codec));
        ui->leaSampleRate->setText(QStringLiteral("%1Hz").arg(stream->sampleRate));
        ui->leaChannels->setText(QStringLiteral("%1").arg(stream->channels));
        ui->leaBitRate->setText(stream->bitRate > 0 ? QStringLiteral("%1bps").arg(stream->bitRate)
                                                    : tr("N/A", "不可用"));
        ui->leaDuration->setText(duration);
    }
}

void PropertiesDialog::setStreamComboMaxCount(int n) {
    ui->cbbvStreamID->setMaxCount(n);
    ui->cbbaStreamID->setMaxCount(n);
}

bool PropertiesDialog::isSelectionChanged() const {
    return ui->cbbMovieID->currentIndex() != m_nMovie ||
           ui->cbbvStreamID->currentIndex() != m_nVideo ||
           ui->cbbaStreamID->currentIndex() != m_nAudio;
}

void PropertiesDialog::on_cbbMovieID_activated(int index) {
    fillProperties(index, ui->cbbaStreamID->currentIndex(), ui->cbbvStreamID->currentIndex());
}

void PropertiesDialog::on_cbbaStreamID_activated(int index) {
    if (m_pTask == nullptr) {
        return;
    }
    fillProperties(ui->cbbMovieID->currentIndex(), index, ui->cbbvStreamID->currentIndex());
}

void PropertiesDialog::on_cbbvStreamID_activated(int index) {
    if (m_pTask == nullptr) {
        return;
    }
    fillProperties(ui->cbbMovieID->currentIndex(), ui->cbbaStreamID->currentIndex(), index);
}

void PropertiesDialog::unbind() {
    m_pTask = nullptr;
    clearProperties();
}

void PropertiesDialog::saveAndClose() {
    if (m_pTask != nullptr) {
        const int movie = ui->cbbMovieID->currentIndex();
        TarvoBased::CXMutexLocker lock(m_pTask->GetMutex());
        if (movie != m_pTask->GetCurrentMovie()) {
            // A subtitle position of the former movie names another stream
            // of this one, if any.
            m_pTask->SetCurrentSubtitle(-1);
        }
        m_pTask->SetCurrentMovie(movie);
        m_pTask->SetCurrentVideo(ui->cbbvStreamID->currentIndex());
        m_pTask->SetCurrentAudio(ui->cbbaStreamID->currentIndex());
    }
    unbind();
    MyWidget::accept();
}

void PropertiesDialog::on_buttonBox_accepted() {
    saveAndClose();
}

void PropertiesDialog::on_buttonBox_rejected() {
    reject();
}

void PropertiesDialog::reject() {
    if (m_pTask != nullptr && isSelectionChanged()) {
        MyMessageBox box(this);
        box.setWindowTitle(productTitle());
        box.setText(tr("Do you want to save your changes?", "是否保存所做的更改？"));
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Save);
        if (box.exec() == QMessageBox::Save) {
            saveAndClose();
            return;
        }
    }
    unbind();
    MyWidget::reject();
}

void PropertiesDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        ui->retranslateUi(contentWidget());
        retranslate();
    }
    MyWidget::changeEvent(event);
}
