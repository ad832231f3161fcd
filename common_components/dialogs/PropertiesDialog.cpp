#include "PropertiesDialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <cmath>
#include <functional>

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

// Fills box with the ids of the count streams of movie whose table
// positions position(i) gives, and selects entry wanted: -1 selects none, an
// entry the list does not have (taken from another movie) the first. The
// selected stream, or null.
const AVBased::StreamInfo* fillStreams(QComboBox* box, const AVBased::MovieInfo* movie, int count,
                                       const std::function<int(int)>& position, int wanted) {
    for (int i = 0; i < count; ++i) {
        const AVBased::StreamInfo* stream = VideoItem::StreamAt(movie, position(i));
        box->addItem(hexId(stream != nullptr ? stream->id : 0));
    }
    const int chosen = wanted < 0 ? -1 : wanted < count ? wanted : (count > 0 ? 0 : -1);
    box->setCurrentIndex(chosen);
    return chosen >= 0 ? VideoItem::StreamAt(movie, position(chosen)) : nullptr;
}

}  // namespace

PropertiesDialog::PropertiesDialog(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)),
      ui(new Ui_PropertiesDialogClass) {
    setObjectName(QStringLiteral("PropertiesDialog"));
    retranslate();
    ui->setupUi(contentWidget());
    // The form keeps its own size whatever its texts.
    contentWidget()->setFixedSize(contentWidget()->size());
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
    return TaskItem::LengthText(seconds);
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

void PropertiesDialog::fillProperties(int movie, int audioChoice, int videoChoice) {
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

    const AVBased::StreamInfo* video = fillStreams(
        ui->cbbvStreamID, info, selection.GetVideoStreamCount(),
        [&selection](int i) { return selection.GetVideoStreamIndex(i); }, videoChoice);
    if (video != nullptr) {
        ui->levFormat->setText(utf8(video->codec));
        ui->levResolution->setText(QStringLiteral("%1x%2").arg(video->width).arg(video->height));
        ui->levFrameRate->setText(frameRateText(AVBased::FrameRateNumerator(video->frameRate),
                                                AVBased::FrameRateDenominator(video->frameRate)));
        ui->levBitRate->setText(videoBitRateText(video->bitRate));
        ui->levDuration->setText(duration);
    }
    const AVBased::StreamInfo* audio = fillStreams(
        ui->cbbaStreamID, info, selection.GetAudioStreamCount(),
        [&selection](int i) { return selection.GetAudioStreamIndex(i); }, audioChoice);
    if (audio != nullptr) {
        ui->leaFormat->setText(utf8(audio->codec));
        ui->leaSampleRate->setText(QStringLiteral("%1Hz").arg(audio->sampleRate));
        ui->leaChannels->setText(QStringLiteral("%1").arg(audio->channels));
        ui->leaBitRate->setText(QStringLiteral("%1bps").arg(audio->bitRate));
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

void PropertiesDialog::keyPressEvent(QKeyEvent* event) {
    // The window's frame leaves Escape unused; here it rejects, which runs
    // Cancel's steps.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    MyWidget::keyPressEvent(event);
}

void PropertiesDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        ui->retranslateUi(contentWidget());
        retranslate();
    }
    MyWidget::changeEvent(event);
}
