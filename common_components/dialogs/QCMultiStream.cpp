#include "QCMultiStream.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

#include "AVBased/avbase_types.h"
#include "QCMultiStreamFrames.h"
#include "QCMultiStreamInfo.h"
#include "QCVLayoutWidget.h"
#include "TaskItem.h"
#include "ui_QCMultiStream.h"

namespace {

enum Page { kVideoPage = 0, kAudioPage = 1, kSubtitlePage = 2 };

template <typename Row>
QList<Row*> rowsOf(QCVLayoutWidget* list) {
    return list->findChildren<Row*>(QString::fromLatin1(Row::staticMetaObject.className()));
}

}  // namespace

QCMultiStream::QCMultiStream(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)), ui(new Ui_QCMultiStreamUiClass) {
    ui->setupUi(contentWidget());
    const QSize form = contentWidget()->size();
    setObjectName(QStringLiteral("QCMultiStreamWindows"));
    // The title bar's title, the same in every interface language.
    setWindowTitle(QStringLiteral("Multi-task Settings"));
    setDialogMode(true);
    // Negative margins widen the window's contents past its sides; Qt keeps
    // them only when they are not merged with the screen's safe area.
    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    setContentsMargins(-3, 0, -3, 5);
    // The window opens with its form at the form's own size.
    layout()->activate();
    resize(size() - contentWidget()->size() + form);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QCMultiStream::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QCMultiStream::reject);
    connect(ui->btnAudioCheckAll, &QToolButton::clicked, this,
            &QCMultiStream::on_btnAudioCheckAll_clicked);
    connect(ui->btnAudioUncheckAll, &QToolButton::clicked, this,
            &QCMultiStream::on_btnAudioUncheckAll_clicked);
    connect(ui->btnSubtitleCheckAll, &QToolButton::clicked, this,
            &QCMultiStream::on_btnSubtitleCheckAll_clicked);
    connect(ui->btnSubtitleUncheckAll, &QToolButton::clicked, this,
            &QCMultiStream::on_btnSubtitleUncheckAll_clicked);
    connect(ui->btnVideoTruck, &QToolButton::clicked, this,
            &QCMultiStream::on_btnVideoTruck_clicked);
    connect(ui->btnAudioTruck, &QToolButton::clicked, this,
            &QCMultiStream::on_btnAudioTruck_clicked);
    connect(ui->btnSubtitleTruck, &QToolButton::clicked, this,
            &QCMultiStream::on_btnSubtitleTruck_clicked);
    connect(ui->btnApplyToAll, &QToolButton::clicked, this,
            &QCMultiStream::on_btnApplyToAll_clicked);
}

QCMultiStream::~QCMultiStream() = default;

void QCMultiStream::HideSubtitlePage() {
    ui->btnSubtitleTruck->setEnabled(false);
    ui->btnSubtitleTruck->hide();
}

void QCMultiStream::HideApplyToAllButton() {
    ui->btnApplyToAll->hide();
}

void QCMultiStream::SetTaskItem(TaskItem* task, QCMultiStreamManager* manager) {
    // Rows left by an opening that ended without OK or Cancel.
    ClearStreamFrames();
    m_pTask = task;
    m_bVideoTracks = manager != nullptr && manager->IsVideoTrackSupported();
    m_bAudioTracks = manager != nullptr && manager->IsAudioTrackSupported();
    m_bSubtitleTracks = manager != nullptr && manager->IsSubtitleTrackSupported();
    const bool subtitlePage = m_bSubtitleTracks && ui->btnSubtitleTruck->isEnabled();

    QToolButton* first = m_bVideoTracks   ? ui->btnVideoTruck
                         : m_bAudioTracks ? ui->btnAudioTruck
                                          : ui->btnSubtitleTruck;
    first->setChecked(true);
    ui->TabWidgetMultiStream->setCurrentIndex(first == ui->btnVideoTruck   ? kVideoPage
                                              : first == ui->btnAudioTruck ? kAudioPage
                                                                           : kSubtitlePage);
    ui->btnVideoTruck->setVisible(m_bVideoTracks);
    ui->btnAudioTruck->setVisible(m_bAudioTracks);
    ui->btnSubtitleTruck->setVisible(subtitlePage);

    const bool mergeAvailable = task != nullptr && task->IsMergeTracksAvailable();
    ui->cbMergeAudioStream->setChecked(task != nullptr && task->IsMergeTracks());
    ui->cbMergeAudioStream->setVisible(mergeAvailable);

    if (task == nullptr) {
        return;
    }
    for (QCMultiStreamInfo* info : task->GetStreamInfoList()) {
        if (info == nullptr) {
            continue;
        }
        switch (info->GetStreamType()) {
            case AVBased::STREAM_TYPE_VIDEO:
                AddVideoStream(info, manager);
                break;
            case AVBased::STREAM_TYPE_AUDIO:
                AddAudioStream(info, manager);
                break;
            case AVBased::STREAM_TYPE_SUBTITLE:
                if (m_bSubtitleTracks) {
                    AddSubtitleStream(info, manager);
                }
                break;
            default:
                break;
        }
    }
}

void QCMultiStream::AddVideoStream(QCMultiStreamInfo* info, QCMultiStreamManager* manager) {
    if (info == nullptr || manager == nullptr) {
        return;
    }
    auto* row = new QCMultiStreamFrameVideo;
    row->SetStreamInfo(info, manager);
    ui->listWidgetVideoStream->AddWidget(row);
}

void QCMultiStream::AddAudioStream(QCMultiStreamInfo* info, QCMultiStreamManager* manager) {
    if (info == nullptr || manager == nullptr) {
        return;
    }
    auto* row = new QCMultiStreamFrameAudio;
    row->SetStreamInfo(info, manager);
    ui->listWidgetAudioStream->AddWidget(row);
}

void QCMultiStream::AddSubtitleStream(QCMultiStreamInfo* info, QCMultiStreamManager* manager) {
    if (info == nullptr || manager == nullptr) {
        return;
    }
    auto* row = new QCMultiStreamFrameSubtitle;
    row->SetStreamInfo(info, manager);
    ui->listWidgetSubtitleStream->AddWidget(row);
}

void QCMultiStream::SaveStreamSettings() {
    // Rows of a kind the profile does not take are out of the user's reach:
    // their records stay as they were.
    if (m_bVideoTracks) {
        for (auto* row : rowsOf<QCMultiStreamFrameVideo>(ui->listWidgetVideoStream)) {
            row->SaveStreamInfo();
        }
    }
    if (m_bAudioTracks) {
        for (auto* row : rowsOf<QCMultiStreamFrameAudio>(ui->listWidgetAudioStream)) {
            row->SaveStreamInfo();
        }
    }
    for (auto* row : rowsOf<QCMultiStreamFrameSubtitle>(ui->listWidgetSubtitleStream)) {
        row->SaveStreamInfo();
    }
    // The merge choice counts whichever page is on view.
    if (m_pTask != nullptr && m_bAudioTracks && !ui->cbMergeAudioStream->isHidden()) {
        m_pTask->SetMergeTracks(ui->cbMergeAudioStream->isChecked());
    }
}

void QCMultiStream::ClearStreamFrames() {
    qDeleteAll(rowsOf<QCMultiStreamFrameVideo>(ui->listWidgetVideoStream));
    qDeleteAll(rowsOf<QCMultiStreamFrameAudio>(ui->listWidgetAudioStream));
    qDeleteAll(rowsOf<QCMultiStreamFrameSubtitle>(ui->listWidgetSubtitleStream));
}

void QCMultiStream::accept() {
    SaveStreamSettings();
    ClearStreamFrames();
    m_pTask = nullptr;
    MyWidget::accept();
}

void QCMultiStream::reject() {
    ClearStreamFrames();
    m_pTask = nullptr;
    MyWidget::reject();
}

void QCMultiStream::setAudioChecked(bool checked) {
    for (auto* row : rowsOf<QCMultiStreamFrameAudio>(ui->listWidgetAudioStream)) {
        row->SetStreamChecked(checked);
    }
}

void QCMultiStream::setSubtitleChecked(bool checked) {
    for (auto* row : rowsOf<QCMultiStreamFrameSubtitle>(ui->listWidgetSubtitleStream)) {
        row->SetStreamChecked(checked);
    }
}

void QCMultiStream::on_btnAudioCheckAll_clicked() {
    setAudioChecked(true);
}

void QCMultiStream::on_btnAudioUncheckAll_clicked() {
    setAudioChecked(false);
}

void QCMultiStream::on_btnSubtitleCheckAll_clicked() {
    setSubtitleChecked(true);
}

void QCMultiStream::on_btnSubtitleUncheckAll_clicked() {
    setSubtitleChecked(false);
}

void QCMultiStream::on_btnVideoTruck_clicked() {
    ui->TabWidgetMultiStream->setCurrentIndex(kVideoPage);
}

void QCMultiStream::on_btnAudioTruck_clicked() {
    ui->TabWidgetMultiStream->setCurrentIndex(kAudioPage);
}

void QCMultiStream::on_btnSubtitleTruck_clicked() {
    ui->TabWidgetMultiStream->setCurrentIndex(kSubtitlePage);
}

void QCMultiStream::on_btnApplyToAll_clicked() {
    QMessageBox box(QMessageBox::Warning, tr("Warning", "警告"),
                    tr("The source audio amount & structure of MXF files in list should be "
                       "identical, or the program will process by its own rule which may cause "
                       "error. Are you sure to apply to all?",
                       "列表中 MXF 文件的音频数量和结构应当一致，否则程序将按自己的规则处理，"
                       "可能导致错误。确定要应用到全部吗？"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setText(tr("OK", "确定"));
    box.button(QMessageBox::Cancel)->setText(tr("Cancel", "取消"));
    if (box.exec() != QMessageBox::Ok) {
        return;
    }
    SaveStreamSettings();
    emit SigApplyToAll();
}

void QCMultiStream::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        // The form's own title goes to the window (its system title); the
        // title bar keeps its title.
        ui->retranslateUi(this);
    }
    MyWidget::changeEvent(event);
}
