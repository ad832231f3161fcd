// The editor as a whole: construction, the AV manager's processors, opening
// a task and closing the player, keys, the tab switch, the main reset, the
// audio-only restriction and the removal of the edited task.
#include "VideoEditorDialog.h"

#include <algorithm>
#include <limits>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "AVBased/image.h"
#include "AVBased/subtitle.h"
#include "CAppSettings.h"
#include "CEffectsProc.h"
#include "CImageWatermarkProc.h"
#include "CSkinManager.h"
#include "ImageWatermarkPage.h"
#include "MyVideoEditorDialogClass.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "TaskItem.h"
#include "TextWatermarkPage.h"
#include "TrimBar.h"
#include "WatermarkPreviewStep.h"
#include "sysutils_sync.h"

namespace {

constexpr int kEffectListWidth = 200;
// The single-shot timer waits this long between InitEditor and the automatic press of Play.
constexpr int kPlayDelayMs = 1000;
// The previews keep this much height however little room the screen has.
constexpr int kSmallestPreviewHeight = 90;

// The layouts from widget's parent up to its window take its size at once,
// not at their next events: each one's new minimum reaches the next.
void settleLayoutsAbove(QWidget* widget) {
    // The walk ends with the window itself, whose layout is still activated before up becomes
    // null. Parents without a layout are passed over. It has to go from the inside outwards, since
    // an outer layout can only take in a new minimum that the inner one has already worked out.
    for (QWidget* up = widget->parentWidget(); up != nullptr;
         up = up->isWindow() ? nullptr : up->parentWidget()) {
        if (QLayout* layout = up->layout()) {
            layout->activate();
        }
    }
}

// Filled field by field, so the callers' red, green, blue, alpha order does not depend on how the
// struct lays out its members.
AVBased::ColorRGBA rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    AVBased::ColorRGBA c;
    c.red = r;
    c.green = g;
    c.blue = b;
    c.alpha = a;
    return c;
}

}  // namespace

// The order matters: the form comes first, then the previews that GetPlayer needs, then the
// starting values, and the slots found by name after them. The snapshot is filled last, once the
// colours and controls it copies are set.
VideoEditorDialog::VideoEditorDialog(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)),
      ui(new MyVideoEditorDialogClass) {
    setObjectName(QStringLiteral("videoEditorDialog"));
    ui->setupUi(contentWidget());
    ui->effectComboBox->view()->setFixedWidth(kEffectListWidth);

    connect(this, &MyWidget::resizeSignal, this, &VideoEditorDialog::forceRepaint);
    setFixedSizeWindow(true);
    setResizable(true);
    // XOR flips these two bits: a hint already set is cleared, and one not yet set would be added.
    // The result therefore depends on the flags the base class was built with.
    setWindowFlags(windowFlags() ^ (Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint));

    m_pOriginalPreview = ui->originalPlayer;
    m_pOriginalPreview->SetCropEnabled(true);
    m_pOriginalPreview->initPlayerCrop();
    connect(m_pOriginalPreview, &PlayerView::cropChanged, this,
            &VideoEditorDialog::on_cropByMouseControl);
    m_pOutputPreview = ui->outputFrame;

    // The callbacks get this as a raw pointer, so the destructor has to take them back. Without a
    // player the advanced interface stays null.
    if (AVBased::IPlayer* player = GetPlayer()) {
        player->SetVideoCallback(&VideoEditorDialog::ProcessPreviewFrame, this);
        player->SetAudioCallback(&VideoEditorDialog::ProcessPreviewSound, this);
        m_pPlayerAdvanced = static_cast<AVBased::IPlayerAdvanced*>(
            player->GetInterface(AVBased::PLAYER_INTERFACE_ADVANCED));
    }

    m_pEditorTimer = new QTimer(this);
    connect(m_pEditorTimer, &QTimer::timeout, this, &VideoEditorDialog::UpdateEditor);
    m_pPlayTimeTimer = new QTimer(this);
    connect(m_pPlayTimeTimer, &QTimer::timeout, this, &VideoEditorDialog::UpdatePlayTime);
    m_pAutoPlayTimer = new QTimer(this);
    // Being single-shot, the timer plays once per start, and starting it while it runs only
    // restarts the wait. Two openings in quick succession thus give one play, not two.
    m_pAutoPlayTimer->setSingleShot(true);
    m_pAutoPlayTimer->setTimerType(Qt::PreciseTimer);
    m_pAutoPlayTimer->setInterval(kPlayDelayMs);
    connect(m_pAutoPlayTimer, &QTimer::timeout, this, &VideoEditorDialog::on_playButton_clicked);

    m_pCropPan = CreateRawVideoFrameCropPan();
    m_pImageConverter = CreateImageConverter(AVBased::PIXEL_FORMAT_RGB32);

    ui->rbtAudioReplace->setChecked(true);
    ui->AudioEditorGroupBox->setChecked(false);
    ui->slder3DDepth->setEnabled(false);
    ui->spB3DDepth->setEnabled(false);
    m_cropFrameColor = rgba(0, 255, 0, 255);
    for (QSlider* slider :
         {ui->cropLeftSlider, ui->cropTopSlider, ui->cropWidthSlider, ui->cropHeightSlider}) {
        // Without tracking, a drag emits valueChanged only on release, while sliderMoved still
        // reports each step. The crop slots can so tell a move in progress from a finished one.
        slider->setTracking(false);
    }
    for (QLineEdit* edit : {ui->cropLeftLineEdit, ui->cropTopLineEdit}) {
        edit->setAttribute(Qt::WA_StaticContents);
        edit->setAttribute(Qt::WA_MouseTracking);
    }
    connectCropSliders();
    for (QSlider* slider :
         {ui->effectBrightnessSlider, ui->effectContrastSlider, ui->effectSaturationSlider}) {
        slider->setRange(-100, 100);
    }
    ui->effectVolumeSlider->setRange(0, kVolumeMaximum);
    // The slider's slot is not yet connected by name here. The value agrees with m_nVolumePercent,
    // which starts at 100 by itself; change one and the other has to follow.
    ui->effectVolumeSlider->setValue(100);

    // Connects each on_<object name>_<signal> slot to the child of that name. Renaming a widget in
    // the form breaks its connection without a compile error. It runs after the starting values
    // above, so setting them does not reach these slots through it.
    QMetaObject::connectSlotsByName(this);
    connectWatermarks();

    ui->Link3DPageButton->hide();
    ui->widget3D->hide();
    // The bar's events pass through this dialog's eventFilter before the bar sees them. WA_Hover
    // adds hover events to them, which Qt would otherwise not send.
    ui->trimBar->installEventFilter(this);
    ui->trimBar->setAttribute(Qt::WA_Hover);
    // A QDialog clicks its default button on Enter. With both properties off, Enter pressed in a
    // field such as a trim time neither accepts nor cancels the editor.
    ui->btnOK->setAutoDefault(false);
    ui->btnOK->setDefault(false);
    ui->btnCancel->setAutoDefault(false);
    ui->btnCancel->setDefault(false);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_dOutputAspect = 0.0;
    // The brand only chooses the grey level of the background, which reaches the frame step
    // through the snapshot taken below.
    switch (g_appSettings.GetBrandKind()) {
        case 1:
            m_backgroundColor = rgba(173, 173, 173, 255);
            break;
        case 8:
            m_backgroundColor = rgba(42, 42, 42, 255);
            break;
        default:
            m_backgroundColor = rgba(0, 0, 0, 255);
            break;
    }
    retranslate();
    refreshSnapshot();
}

// The tools of the frame step are released only after the player is closed and its callbacks are
// cleared, because that step uses them in the player's thread. GetPlayer still works here: the
// preview is a child widget, and Qt deletes children after this body has run.
VideoEditorDialog::~VideoEditorDialog() {
    // The player stops calling back before anything it uses goes.
    if (AVBased::IPlayer* player = GetPlayer()) {
        player->Close();
        player->SetVideoCallback(nullptr, nullptr);
        player->SetAudioCallback(nullptr, nullptr);
    }
    if (m_pCropPan != nullptr) {
        m_pCropPan->Release();
    }
    if (m_pSubtitlePainter != nullptr) {
        m_pSubtitlePainter->Release();
    }
    if (m_pImageConverter != nullptr) {
        m_pImageConverter->Release();
    }
    m_pEffectsProc.reset();
    m_pEffectsLock.reset();
    m_pWatermarks.reset();
    m_pAVManager = nullptr;
    delete ui;
}

// The processor, its lock, the painter and the watermark step are made once. A further call
// replaces only the kept pointer and the file check, while the processor and the step stay with
// the manager they were made with.
void VideoEditorDialog::SetAVManager(AVBased::IAVManager* manager) {
    m_pAVManager = manager;
    qDebug("create Effects...");
    if (m_pEffectsProc == nullptr) {
        m_pEffectsLock = std::make_unique<TarvoBased::CXMutex>();
        m_pEffectsProc = std::make_unique<CEffectsProc>(manager);
    }
    if (m_pSubtitlePainter == nullptr) {
        m_pSubtitlePainter = CreateSubtitlePainter(0);
    }
    if (m_pWatermarks == nullptr) {
        m_pWatermarks = std::make_unique<WatermarkPreviewStep>(manager);
    }
    // The page gets an empty string for a file that passes and the reason for one that fails. The
    // lambda holds the bare manager pointer, so the manager must live as long as the page may
    // check files.
    ui->imageWatermarkPage->SetFileCheck([manager](const QString& path) {
        std::string reason;
        return CImageWatermarkProc::CheckFile(manager, path.toStdString(), &reason)
                   ? QString()
                   : QString::fromStdString(reason);
    });
}

void VideoEditorDialog::updateSkin() {
    setStyleSheet(CSkinManager::instance()->GetStyleSheet(QStringLiteral("edit.css")));
}

// Null when there is no preview yet or the preview has no player, so callers test the result
// before using it.
AVBased::IPlayer* VideoEditorDialog::GetPlayer() const {
    return m_pOriginalPreview != nullptr ? m_pOriginalPreview->GetPlayer() : nullptr;
}

// The ceiling is the largest int until yieldHeight lowers it, so normally the requested height is
// used as it is. With a ceiling of 240, a request for 300 gives 240 and one for 200 gives 200.
void VideoEditorDialog::SetPreviewHeight(int height) {
    height = std::min(height, m_nPreviewCeiling);
    m_pOriginalPreview->setFixedHeight(height);
    m_pOutputPreview->setFixedHeight(height);
}

// Returns the pixels really given up, which may be fewer than asked for. From a height of 200 a
// request for 150 would leave 50, so the floor of 90 holds and 110 is returned. At the floor
// already, or with zero or negative pixels, nothing changes and the answer is 0.
int VideoEditorDialog::yieldHeight(int pixels) {
    // setFixedHeight sets minimum and maximum alike, so the minimum is the height last given, even
    // if the layout has not applied it yet.
    const int before = m_pOriginalPreview->minimumHeight();
    const int height = std::max(kSmallestPreviewHeight, before - std::max(pixels, 0));
    if (height >= before) {
        return 0;
    }
    // Kept for later calls: a resize makes the main window set the preview height again, and
    // without the ceiling that would take back the room just given up.
    m_nPreviewCeiling = height;
    SetPreviewHeight(height);
    // The window's minimum follows at once, so that it can shrink now.
    settleLayoutsAbove(m_pOriginalPreview);
    return before - height;
}

void VideoEditorDialog::SetEditEnabled(bool enabled) {
    m_bEditEnabled = enabled;
    m_pOriginalPreview->SetCropEnabled(enabled);
    // Starts at 1, so the page in first place stays usable whatever enabled is.
    for (int i = 1; i < ui->tabWidget->count(); ++i) {
        ui->tabWidget->setTabEnabled(i, enabled);
    }
    // Only this one field changes, so the crop and the other settings need not be read from the
    // widgets again.
    m_snapshot.update([&](EditSnapshot& s) { s.cropFrame = enabled; });
}

void VideoEditorDialog::SetVideoSize(unsigned width, unsigned height, double pixelAspect) {
    m_nSourceWidth = width;
    m_nSourceHeight = height;
    // Zero, a negative value or NaN counts as square pixels, which keeps the displayed width from
    // collapsing to nothing.
    m_dPixelAspect = pixelAspect > 0 ? pixelAspect : 1.0;
    m_pOutputPreview->SetSourceWidth(width);
    m_pOutputPreview->SetSourceHeight(height);
    // Only the width is scaled: 720 x 576 with a pixel aspect of 16/15 is shown as 768 x 576. The
    // crop and the output preview go on counting in source pixels.
    m_pOriginalPreview->SetPlayItemWidthAndHeight(width * m_dPixelAspect, height);
    refreshSnapshot();
}

// Must run in the GUI thread, since it reads widgets. They are read before the update, so that the
// lock shared with the player's thread is held only for plain copying. A change to any value
// copied here reaches the preview only after another call or an update of its own.
void VideoEditorDialog::refreshSnapshot() {
    float left = 0, top = 0, right = 0, bottom = 0;
    GetCropRect(left, top, right, bottom);
    const bool stretch = ui->OutputModecomboBox->currentIndex() == 1;
    const bool subtitles = ui->cbSubTitle->isChecked();
    m_snapshot.update([&](EditSnapshot& s) {
        s.sourceWidth = m_nSourceWidth;
        s.sourceHeight = m_nSourceHeight;
        s.pixelAspect = m_dPixelAspect;
        s.crop = {left, top, right, bottom};
        s.stretch = stretch;
        s.outputAspect = m_dOutputAspect;
        s.subtitles = subtitles;
        s.cropFrame = m_bEditEnabled;
        s.background = m_backgroundColor;
        s.cropColor = m_cropFrameColor;
    });
}

// Expects the source size to be set already: the field limits, the watermark pages and the
// preview's proportions are all taken from it.
void VideoEditorDialog::InitEditor() {
    ui->tabWidget->setCurrentIndex(MyVideoEditorDialogClass::PAGE_TRIM);
    ui->CropModestackedWidget->setCurrentIndex(0);
    m_bTrimLabelsDue = true;
    // The time shows this task's length from the start, not the last one's.
    m_nPlayedSeconds = 0;
    showPlayTime(0);
    const int W = static_cast<int>(m_nSourceWidth);
    const int H = static_cast<int>(m_nSourceHeight);
    // Here top is the upper limit of the field, not the crop's top edge. The validator belongs to
    // its field, which deletes it.
    const auto validate = [this](QLineEdit* edit, int top) {
        edit->setValidator(new QIntValidator(0, top, edit));
    };
    validate(ui->cropLeftLineEdit, W);
    validate(ui->cropTopLineEdit, H);
    validate(ui->cropWidthLineEdit, W);
    validate(ui->cropHeightLineEdit, H);
    ui->textWatermarkPage->SetSourceSize(W, H);
    ui->imageWatermarkPage->SetSourceSize(W, H);
    m_pOriginalPreview->SetPlayItemWidthAndHeight(m_nSourceWidth * m_dPixelAspect,
                                                  m_nSourceHeight);
    // The opening crop is applied and the delayed play started only on a shown editor, so a caller
    // that wants playback shows the dialog first.
    if (isVisible()) {
        SetCropRect(m_cropAtOpen[0], m_cropAtOpen[1], m_cropAtOpen[2], m_cropAtOpen[3]);
        m_pAutoPlayTimer->start();
    }
    refreshSnapshot();
}

// Stops, then closes, then empties the previews: with the player closed, no late frame can fill
// them again. Without a player the remaining steps still run.
void VideoEditorDialog::ClosePlayer() {
    // An editor closed within a second of opening must not play the task
    // opened next early, then again after the user stopped it.
    m_pAutoPlayTimer->stop();
    on_stopButton_clicked();
    if (AVBased::IPlayer* player = GetPlayer()) {
        player->Close();
    }
    m_pEditorTimer->stop();
    setWatermarkMarkers(false, false);
    // This enables every tab after the first, including those ForBiddenFunctionForAudioProfile
    // turned off, so that restriction has to be applied again for the next task.
    SetEditEnabled(true);
    ClearPreviews();
}

void VideoEditorDialog::ClearPreviews() {
    m_pOriginalPreview->ClearFrameImage();
    m_pOutputPreview->ClearFrameImage();
}

// The source has to be set before Open. The answer is false without a player and otherwise
// whatever Open returns.
bool VideoEditorDialog::OpenPlayer(AVBased::IAVSource* source) {
    AVBased::IPlayer* player = GetPlayer();
    if (player == nullptr) {
        return false;
    }
    qDebug("pPlayer->SetAVSource(pAVSource)");
    player->SetAVSource(source);
    qDebug("pPlayer->Open()");
    return player->Open(2, 44100, 3, 0, 3);
}

// Call it while item and its children still exist, as the descendants are collected from item
// itself. Without withChildren only the pointers are compared.
void VideoEditorDialog::removeItem(TaskItem* item, bool withChildren) {
    qDebug() << "item = " << item;
    if (item == nullptr || m_pCurrentTask == nullptr) {
        return;
    }
    // The item itself counts with its descendants too: an editor left open
    // on a removed task would write into freed memory on OK.
    bool gone = item == m_pCurrentTask;
    if (!gone && withChildren) {
        QList<TaskItem*> below;
        TaskItem::CollectDescendants(item, below);
        gone = below.contains(m_pCurrentTask);
    }
    if (gone) {
        // Cleared before close(), so that anything closing sets off finds no task instead of the
        // one being removed.
        m_pCurrentTask = nullptr;
        close();
    }
}

void VideoEditorDialog::reject() {
    QDialog::reject();
}

// repaint() draws at once, where update() would wait for the event loop. It must therefore not be
// called from a paint event, which would lead to endless recursion.
void VideoEditorDialog::forceRepaint() {
    window()->repaint();
    repaint();
    m_pOriginalPreview->repaint();
    m_pOutputPreview->repaint();
}

void VideoEditorDialog::resizeEvent(QResizeEvent* event) {
    MyWidget::resizeEvent(event);
    // Sent after the base class has handled the new size, so that listeners measure the dialog as
    // it now is.
    emit resizePrivewSignal();
}

void VideoEditorDialog::hideEvent(QHideEvent* event) {
    // The next opening sizes the previews for its task and screen anew.
    m_nPreviewCeiling = std::numeric_limits<int>::max();
    MyWidget::hideEvent(event);
}

void VideoEditorDialog::keyPressEvent(QKeyEvent* event) {
    // An arrow a text field passes on (a line edit leaves Up and Down
    // unused) was meant for the field: it must not turn the picture behind
    // the user's back.
    QWidget* focus = focusWidget();
    const bool inText = qobject_cast<QLineEdit*>(focus) != nullptr ||
                        qobject_cast<QAbstractSpinBox*>(focus) != nullptr ||
                        qobject_cast<QTextEdit*>(focus) != nullptr ||
                        qobject_cast<QPlainTextEdit*>(focus) != nullptr;
    if (inText && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
                   event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Only keys the focused widget left unused arrive here. Space is swallowed without effect, and
    // a focused button has already taken its own Space. Left and Right share one action, as do Up
    // and Down, because a flip has no direction.
    switch (event->key()) {
        case Qt::Key_Space:
            return;
        case Qt::Key_BracketLeft:
            on_trimStartButton_clicked();
            return;
        case Qt::Key_BracketRight:
            on_trimEndButton_clicked();
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
            on_mirrowButton_clicked();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            on_verReverseButton_clicked();
            return;
        default:
            // Escape cancels the editor.
            QDialog::keyPressEvent(event);
            return;
    }
}

// Signals are blocked while the texts are replaced, so the boxes' index slots do not take the
// refill for a choice by the user. The saved indexes match the boxes by position; another box
// means raising the 5 in the array and in both loops.
void VideoEditorDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Refilling the lists must not reset what the user chose.
        QComboBox* kept[] = {ui->effectComboBox, ui->cmb3DType, ui->RatioComboBox,
                             ui->OutputModecomboBox, ui->SimplescBOutputMode};
        int indexes[5];
        for (int i = 0; i < 5; ++i) {
            indexes[i] = kept[i]->currentIndex();
            kept[i]->blockSignals(true);
        }
        ui->retranslateUi(contentWidget());
        for (int i = 0; i < 5; ++i) {
            kept[i]->setCurrentIndex(indexes[i]);
            kept[i]->blockSignals(false);
        }
        retranslate();
    }
    MyWidget::changeEvent(event);
}

// Runs at the end of construction and again after each language change, there after the form's own
// retranslateUi, so that the texts set here are the ones that stay.
void VideoEditorDialog::retranslate() {
    MyWidget::setWindowTitle(tr("Video Editor", "视频编辑器"));
    setLockTexts();
    ui->RatioComboBox->setToolTip(
        tr("Choose to keep an Aspect Ratio while cropping", "选择裁剪时保持的宽高比"));
    ui->LinkProfileSettingButton->setToolTip(tr("Go to Settings section", "转到设置部分"));
    ui->OutputModecomboBox->setToolTip(
        tr("Fit: The output video will remain the original aspect ratio. \nStretch :The "
           "cropped area will be stretched to adapt to the Output size.",
           "适应：输出视频将保持原始宽高比。\n拉伸：裁剪区域将被拉伸以适应输出尺寸。"));
    ui->AudioResetButton->setToolTip(tr("Reset Audio", "重置音频"));
    ui->AudioApplytoAllButton->setToolTip(
        tr("Apply audio settings to all tasks", "将音频设置应用到所有任务"));
    const QString cropToAll = tr("Apply crop settings to all tasks", "将裁剪设置应用到所有任务");
    ui->CropaplytoallButton->setToolTip(cropToAll);
    ui->SimplesCropaplytoall->setToolTip(cropToAll);
    ui->SimplesChangeMode->setToolTip(tr("Click to switch to advanced mode", "单击切换到高级模式"));
    ui->ExportChangeMode->setToolTip(tr("Click to switch to simple mode", "单击切换到简单模式"));
}

// At most one marker is on: that of the page in front, and only if its watermark is enabled. Pages
// are compared as widgets because removing the Trim tab moves the later indexes down by one. An
// index of -1 gives a null page and turns both markers off.
void VideoEditorDialog::on_tabWidget_currentChanged(int index) {
    qDebug() << "index = " << index;
    const QWidget* page = ui->tabWidget->widget(index);
    setWatermarkMarkers(page == ui->textWatermark && GetTextWaterMark().enabled,
                        page == ui->imageVideoWatermark && GetImgWatermark().enabled);
}

void VideoEditorDialog::on_mainResetButton_clicked() {
    on_trimResetButton_clicked();
    resetCrop();
    // Deinterlacing is turned on by the reset, all flips and turns go off, and the 3D depth
    // returns to 80.
    SetEffect(0, 0, 0, 0, true, false, false, false, false, 80, 0);
    // Has to be zero before ParseEffectToBool, which takes no argument and works from the dialog's
    // own state.
    m_nFlipRotateState = 0;
    ParseEffectToBool();
    resetAudio();
}

// Passing video as true enables the pages and controls again but does not bring back a crop that
// an earlier call with false has reset. The settings button follows its own flag. A page whose tab
// was removed has index -1, which setTabEnabled ignores.
void VideoEditorDialog::ForBiddenFunctionForAudioProfile(bool video, bool settings) {
    for (QWidget* page : {ui->textWatermark, ui->imageVideoWatermark, ui->effect}) {
        ui->tabWidget->setTabEnabled(ui->tabWidget->indexOf(page), video);
    }
    for (QWidget* control :
         {static_cast<QWidget*>(ui->LockButton), static_cast<QWidget*>(ui->OutputModecomboBox),
          static_cast<QWidget*>(ui->cropLeftLineEdit), static_cast<QWidget*>(ui->cropTopLineEdit),
          static_cast<QWidget*>(ui->cropWidthLineEdit),
          static_cast<QWidget*>(ui->cropHeightLineEdit), static_cast<QWidget*>(ui->cropLeftSlider),
          static_cast<QWidget*>(ui->cropTopSlider), static_cast<QWidget*>(ui->cropWidthSlider),
          static_cast<QWidget*>(ui->cropHeightSlider),
          static_cast<QWidget*>(ui->cropResetButton)}) {
        control->setEnabled(video);
    }
    ui->LinkProfileSettingButton->setEnabled(settings);
    if (!video) {
        // The crop controls are now disabled, so a crop left in place could no longer be changed
        // by the user through them.
        resetCrop();
    }
}

// removeTab takes the page out of the row without deleting it, so ui->trim and its fields stay
// valid for the code that uses them. A second call finds index -1 and removes nothing.
void VideoEditorDialog::ForBiddenTrim() {
    ui->tabWidget->removeTab(ui->tabWidget->indexOf(ui->trim));
    ui->trimEndButton->hide();
    ui->trimStartButton->hide();
    ui->mainResetButton->hide();
    ui->trimBar->setHandlesEnabled(false);
}

// The page's controls live on here too, so the audio values can still be set and read without the
// tab.
void VideoEditorDialog::ForBiddenAudioEditor() {
    ui->tabWidget->removeTab(ui->tabWidget->indexOf(ui->audioEditor));
}
