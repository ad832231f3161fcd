#include "profileSettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>

#include "AVBased/deviceprofile.h"
#include "AVBased/profile.h"
#include "BaseException.h"
#include "profile_task.h"
#include "profileConfig.h"
#include "profileListFrame.h"
#include "profilePopFrame.h"
#include "profileSaveDialog.h"
#include "profile_errors.h"
#include "profile_node_manager.h"
#include "ui_profileSettings.h"

namespace {

constexpr int kFormWidth = 638;
constexpr int kFormHeight = 582;

bool sameText(const char* a, const char* b) {
    return QByteArray(a != nullptr ? a : "") == QByteArray(b != nullptr ? b : "");
}

const char* const k3DKeys[] = {AVBased::PROFILE_OPTION_3D_DEPTH, AVBased::PROFILE_OPTION_3D_SWITCH,
                               AVBased::PROFILE_OPTION_3D_MODE, AVBased::PROFILE_OPTION_3D_FULL};

int profileTypeOf(AVBased::IProfile* profile) {
    AVBased::IProfileFormat* format = profile->GetFormat();
    return format != nullptr ? format->GetProfileType() : AVBased::PROFILE_TYPE_NORMAL;
}

QString errorText() {
    return QString::fromUtf8(GetTarvoException()->GetMessage());
}

}  // namespace

frmProfileSettings::frmProfileSettings(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)), ui(new Ui::frmProfileSettings) {
    m_pSaveDialog = new frmProfileSaveDialog(this);
    setObjectName(QStringLiteral("ProfileSettings"));
    ui->setupUi(contentWidget());
    MyWidget::setWindowTitle(tr("Profile Settings", "配置文件设置"));
    QMetaObject::connectSlotsByName(this);
    connect(ui->btnBox, &QDialogButtonBox::accepted, this, &frmProfileSettings::_box_accept);
    connect(ui->btnBox, &QDialogButtonBox::rejected, this, &frmProfileSettings::_box_reject);

    m_pDeviceProfile = CreateDeviceProfile();

    for (QComboBox* combo : {ui->cbbVSize, ui->cbbVFrameRate, ui->cbbVBitRate, ui->cbbABitRate}) {
        connect(combo, &QComboBox::editTextChanged, this, &frmProfileSettings::cbb_editTextChanged);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &frmProfileSettings::cbb_currentIndexChanged);
    }
    connect(ui->cbbVCodec, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &frmProfileSettings::cbbVCodec_currentIndexChanged);
    connect(ui->btnVFWAbout, &QToolButton::pressed, this, &frmProfileSettings::btnVFWAbout_clicked);
    connect(ui->btnVFWConfig, &QToolButton::pressed, this,
            &frmProfileSettings::btnVFWConfig_clicked);
    for (QComboBox* combo : {ui->cbbACodec, ui->cbbASampleRate, ui->cbbAChannels}) {
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &frmProfileSettings::cbbFilter_currentIndexChanged);
    }
    m_pSaveDialog->setModal(true);
    connect(m_pSaveDialog, &frmProfileSaveDialog::minimizedSignal, this, &QWidget::showMinimized);
    setFixedSizeWindow(true);
    m_pSaveDialog->setHideOnMinimize(false);
    for (QRadioButton* button : {ui->rbtnSSF, ui->rbtnSSHW, ui->rbtnTBF, ui->rbtnTBHH}) {
        connect(button, &QRadioButton::clicked, this, &frmProfileSettings::slt_rbtn3Dclicked);
    }
    // The chooser opens on the shown profile.
    connect(ui->framePop, &ProfilePopFrame::popQuery, this, [this](bool&) {
        if (m_pNodeManager != nullptr && m_pShownProfile != nullptr) {
            m_pNodeManager->setCurrentProfile(m_pShownProfile);
        }
    });
    contentWidget()->setMinimumSize(kFormWidth, kFormHeight);
    // No Video-for-Windows codec exists here: the codec buttons stay hidden.
    ui->btnVFWAbout->hide();
    ui->btnVFWConfig->hide();

    applyParameterTooltips();
    MyWidget::setWindowTitle(tr("Profile Settings", "配置文件设置"));
}

frmProfileSettings::~frmProfileSettings() {
    releaseOpening();
    qDeleteAll(m_vfwCodecs);
    if (m_pDeviceProfile != nullptr) {
        m_pDeviceProfile->Release();
    }
}

void frmProfileSettings::setProfileListFrame(ProfileListFrame* panel) {
    m_pListFrame = panel;
    ui->framePop->setPopupWidget(panel);
    if (panel != nullptr) {
        connect(panel, SIGNAL(selectLnkData(LnkData&)), this, SLOT(_selectLnkData(LnkData&)),
                Qt::UniqueConnection);
    }
}

QPushButton* frmProfileSettings::okButton() const {
    return ui->btnBox->button(QDialogButtonBox::Ok);
}

// ---- Binding and showing ---------------------------------------------------------

void frmProfileSettings::setProfileTask(ProfileTask* task) {
    TARVO_WRAP_FOREIGN([&] {
        releaseOpening();
        if (task == nullptr || task->profile == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        m_pBoundTask = task;
        task->changed = false;
        m_pSnapshot = task->profile->Clone();
        keepForCancel();
        showProfileSteps(task->profile);
    });
}

void frmProfileSettings::showProfile(AVBased::IProfile* profile) {
    TARVO_WRAP_FOREIGN([&] { showProfileSteps(profile); });
}

void frmProfileSettings::showProfileSteps(AVBased::IProfile* profile) {
    m_pShownProfile = nullptr;
    if (profile == nullptr || profile->GetFormat() == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    if (m_pNodeManager != nullptr) {
        LnkData* link = m_pNodeManager->findLnkData(profile);
        ui->framePop->setCurrentProfile(
            m_pNodeManager->getProfileConfig()->getProfileIcon(profile),
            link != nullptr ? link->Name : QString::fromUtf8(profile->GetInfo()->GetName()));
    }
    AVBased::IProfileFormat* format = profile->GetFormat();
    if (format->GetProfileType() == AVBased::PROFILE_TYPE_REMUX) {
        ui->gbAudio->setEnabled(false);
        ui->gbVideo->setEnabled(false);
        ui->btnSaveAs->setEnabled(false);
        ui->btnDelete->setEnabled(false);
        ui->stackedWidget->setCurrentWidget(ui->pageNormal);
        m_pShownProfile = profile;
        if (m_pWorkingCopy != nullptr) {
            m_pWorkingCopy->Release();
            m_pWorkingCopy = nullptr;
        }
        updateTaskInfo();
        return;
    }
    ui->btnDelete->setEnabled(isCustomProfile(profile));
    ui->btnSaveAs->setEnabled(true);

    const int streamKind = format->GetStreamKind();
    if (streamKind == AVBased::PROFILE_STREAMS_VIDEO_ONLY || profile->GetAudio() == nullptr) {
        ui->gbAudio->setEnabled(false);
        clearAudioEditors();
    } else {
        ui->gbAudio->setEnabled(true);
        fillAudioEditors(profile);
    }
    if (streamKind == AVBased::PROFILE_STREAMS_AUDIO_ONLY || profile->GetVideo() == nullptr) {
        ui->gbVideo->setEnabled(false);
        clearVideoEditors();
    } else {
        ui->gbVideo->setEnabled(true);
        fillVideoEditors(profile);
    }
    if (format->GetProfileType() == AVBased::PROFILE_TYPE_3D) {
        ui->stackedWidget->setCurrentWidget(ui->page3D);
        if (!fill3DEditors(profile)) {
            return;
        }
    } else {
        ui->stackedWidget->setCurrentWidget(ui->pageNormal);
        ui->cmb3DType->clear();
    }
    offerVfwCodecs(profile);

    m_pShownProfile = profile;
    if (m_pWorkingCopy != nullptr) {
        m_pWorkingCopy->Release();
    }
    m_pWorkingCopy = profile->Clone();
    updateTaskInfo();
}

// ---- Picking another profile -----------------------------------------------------

QString frmProfileSettings::productName() const {
    return m_pNodeManager != nullptr ? m_pNodeManager->getProfileConfig()->getProductName()
                                     : QString();
}

void frmProfileSettings::showLoadError(const QString& reason) {
    QMessageBox box(QMessageBox::Information, productName(),
                    tr("Profile load error.", "配置文件加载错误。"), QMessageBox::Ok, this);
    box.setInformativeText(reason);
    box.exec();
}

void frmProfileSettings::_selectLnkData(LnkData& link) {
    if (!isVisible()) {
        return;
    }
    PROFILE_RECORD_VOID([&] {
        if (m_pListFrame != nullptr) {
            m_pListFrame->popupReset();
        }
        ui->btnDelete->setEnabled(false);
        if (m_pNodeManager == nullptr) {
            return;
        }
        AVBased::IProfile* picked = PROFILE_RECORD(static_cast<AVBased::IProfile*>(nullptr), [&] {
            return m_pNodeManager->loadProfile(link);
        });
        if (picked == nullptr) {
            // The profile reader's reason: a damaged file, or values no
            // profile may hold.
            showLoadError(errorText());
            return;
        }
        AVBased::IProfile* previous = m_pLoadedProfile;
        m_pLoadedProfile = picked;
        TARVO_BOUNDARY_VOID([&] { showProfile(picked); });
        if (previous != nullptr) {
            previous->Release();
        }
        if (m_pShownProfile == nullptr) {
            if (m_pBoundTask != nullptr && m_pBoundTask->profile != nullptr) {
                TARVO_BOUNDARY_VOID([&] { showProfile(m_pBoundTask->profile); });
            }
            showLoadError();
        }
    });
}

// ---- OK and Cancel ---------------------------------------------------------------

bool frmProfileSettings::askAfterSaveFailure(const QString& reason, bool canGoOn) {
    const QString title = productName();
    QString text = tr("The profile could not be saved:\n%1", "无法保存配置文件：\n%1").arg(reason);
    if (!canGoOn) {
        QMessageBox::warning(this, title, text, QMessageBox::Ok);
        return false;
    }
    text += QStringLiteral("\n\n") +
            tr("Press OK to use these settings for now without keeping them for the next start, "
               "or Cancel to go on editing.",
               "按“确定”仅在本次使用这些设置而不保存到下次启动，按“取消”继续编辑。");
    return QMessageBox::warning(this, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                QMessageBox::Cancel) == QMessageBox::Ok;
}

void frmProfileSettings::_box_accept() {
    PROFILE_RECORD_VOID([&] {
        vfwCodecAction(0);
        if (m_pShownProfile == nullptr || !applyToProfile(m_pShownProfile, true)) {
            return;
        }
        ProfileTask* task = m_pBoundTask;
        const bool ownProfile = task == nullptr || m_pShownProfile == task->profile;
        const bool changed = ownProfile ? isProfileChanged(m_pShownProfile, m_pSnapshot)
                                        : isProfileChanged(m_pShownProfile, nullptr);
        if (changed && m_pNodeManager != nullptr &&
            !m_pNodeManager->saveProfileFile(m_pShownProfile) &&
            !askAfterSaveFailure(errorText(), true)) {
            return;
        }
        if (!ownProfile) {
            if (task->profile != nullptr) {
                task->profile->Release();
            }
            task->profile = m_pShownProfile;
            task->changed = true;
            // The task owns the shown profile now.
            if (m_pLoadedProfile == m_pShownProfile) {
                m_pLoadedProfile = nullptr;
            }
        }
        releaseOpening();
        accept();
    });
}

void frmProfileSettings::_box_reject() {
    reject();
}

void frmProfileSettings::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}

void frmProfileSettings::keepForCancel() {
    if (m_pCancelPoint != nullptr) {
        m_pCancelPoint->Release();
        m_pCancelPoint = nullptr;
    }
    if (m_pBoundTask != nullptr && m_pBoundTask->profile != nullptr) {
        m_pCancelPoint = m_pBoundTask->profile->Clone();
    }
}

void frmProfileSettings::restoreTaskProfile() {
    ProfileTask* task = m_pBoundTask;
    if (task == nullptr || m_pCancelPoint == nullptr) {
        return;
    }
    if (task->profile != nullptr && task->profile != m_pLoadedProfile) {
        task->profile->Release();
    }
    task->profile = m_pCancelPoint;
    m_pCancelPoint = nullptr;
}

void frmProfileSettings::reject() {
    PROFILE_RECORD_VOID([&] {
        restoreTaskProfile();
        releaseOpening();
    });
    MyWidget::reject();
}

void frmProfileSettings::releaseOpening() {
    for (AVBased::IProfile** owned :
         {&m_pWorkingCopy, &m_pLoadedProfile, &m_pSnapshot, &m_pCancelPoint}) {
        if (*owned != nullptr) {
            (*owned)->Release();
            *owned = nullptr;
        }
    }
    m_pShownProfile = nullptr;
    m_pBoundTask = nullptr;
}

// ---- Reset, Delete, Save As, previous and next task ------------------------------------

void frmProfileSettings::on_btnReset_clicked() {
    PROFILE_RECORD_VOID([&] {
        if (m_pShownProfile == nullptr) {
            return;
        }
        resetToDefaults(m_pShownProfile);
        // Cancel leaves the task's profile reset.
        if (m_pBoundTask != nullptr && m_pShownProfile == m_pBoundTask->profile) {
            keepForCancel();
        }
        showProfile(m_pShownProfile);
    });
}

void frmProfileSettings::on_btnDelete_clicked() {
    PROFILE_RECORD_VOID([&] {
        if (m_pShownProfile == nullptr || m_pNodeManager == nullptr ||
            !isCustomProfile(m_pShownProfile)) {
            return;
        }
        const QString title = productName();
        const int deleted = m_pShownProfile->GetInfo()->GetID();
        if (!m_pNodeManager->deleteCustomProfile(m_pShownProfile)) {
            QMessageBox::warning(
                this, title,
                tr("The custom profile could not be deleted:\n%1", "无法删除自定义配置文件：\n%1")
                    .arg(errorText()),
                QMessageBox::Ok);
            return;
        }
        ProfileTask* task = m_pBoundTask;
        if (m_pShownProfile == m_pLoadedProfile &&
            (task == nullptr || m_pShownProfile != task->profile)) {
            m_pShownProfile = nullptr;
            m_pLoadedProfile->Release();
            m_pLoadedProfile = nullptr;
        }
        // The task's profile, the deleted one or a copy of it, becomes the
        // profile it was made from, with that profile's own settings.
        if (task != nullptr && task->profile != nullptr &&
            task->profile->GetInfo()->GetID() == deleted) {
            AVBased::IProfile* own = baseProfileOf(task->profile);
            if (m_pShownProfile == task->profile) {
                m_pShownProfile = nullptr;
            }
            task->profile->Release();
            task->profile = own;
            task->changed = true;
            // Cancel keeps it too: the deleted profile is gone.
            if (m_pSnapshot != nullptr) {
                m_pSnapshot->Release();
            }
            m_pSnapshot = own->Clone();
            keepForCancel();
        }
        if (task != nullptr && task->profile != nullptr) {
            showProfile(task->profile);
        }
    });
}

AVBased::IProfile* frmProfileSettings::baseProfileOf(AVBased::IProfile* custom) {
    const int base = custom->GetInfo()->GetBaseID();
    LnkData link;
    link.ID = base;
    AVBased::IProfile* own = PROFILE_RECORD(static_cast<AVBased::IProfile*>(nullptr),
                                            [&] { return m_pNodeManager->loadProfile(link); });
    if (own != nullptr) {
        return own;
    }
    // The base profile cannot be opened: its default choices, under its ID.
    qWarning("%s: profile %d cannot be opened: %s", Q_FUNC_INFO, base,
             GetTarvoException()->GetMessage());
    AVBased::IProfile* reset = custom->Clone();
    resetToDefaults(reset);
    reset->GetInfo()->SetID(base);
    return reset;
}

void frmProfileSettings::on_btnSaveAs_clicked() {
    PROFILE_RECORD_VOID([&] {
        if (m_pShownProfile == nullptr || m_pNodeManager == nullptr) {
            return;
        }
        LnkData* link = m_pNodeManager->findLnkData(m_pShownProfile);
        if (link == nullptr) {
            return;
        }
        m_pSaveDialog->setName(link->Name);
        m_pSaveDialog->setComment(link->Comment);
        if (m_pSaveDialog->exec() != QDialog::Accepted) {
            return;
        }
        AVBased::IProfile* copy = m_pShownProfile->Clone();
        if (copy == nullptr) {
            PROFILE_THROW_THREAD_ERROR("Can't Clone");
        }
        bool applied = false;
        try {
            applied = applyToProfile(copy, true);
        } catch (...) {
            copy->Release();
            throw;
        }
        if (!applied) {
            copy->Release();
            return;
        }
        copy->GetInfo()->SetName(m_pSaveDialog->name().toUtf8().constData());
        copy->GetInfo()->SetComment(m_pSaveDialog->comment().toUtf8().constData());
        const bool added = TARVO_BOUNDARY(false, [&] {
            m_pNodeManager->addCustomProfile(copy);
            return true;
        });
        if (!added) {
            const QString reason = errorText();
            copy->Release();
            askAfterSaveFailure(reason, false);
            return;
        }
        AVBased::IProfile* previous = m_pLoadedProfile;
        m_pLoadedProfile = copy;
        showProfile(copy);
        if (previous != nullptr && previous != copy) {
            previous->Release();
        }
    });
}

void frmProfileSettings::on_btnPrevTask_clicked() {
    PROFILE_RECORD_VOID([&] {
        if (m_pBoundTask != nullptr && m_pBoundTask->selectPrevTask()) {
            updateTaskInfo();
        }
    });
}

void frmProfileSettings::on_btnNextTask_clicked() {
    PROFILE_RECORD_VOID([&] {
        if (m_pBoundTask != nullptr && m_pBoundTask->selectNextTask()) {
            updateTaskInfo();
        }
    });
}

// ---- Change detection ---------------------------------------------------------------

bool frmProfileSettings::isProfileChanged(AVBased::IProfile* profile,
                                          AVBased::IProfile* reference) {
    if (profile == nullptr) {
        return false;
    }
    const bool audio = ui->gbAudio->isEnabled();
    const bool video = ui->gbVideo->isEnabled();
    const bool threeD = profileTypeOf(profile) == AVBased::PROFILE_TYPE_3D;
    AVBased::IProfile* defaults = nullptr;
    if (reference == nullptr) {
        defaults = profile->Clone();
        if (defaults == nullptr) {
            return false;
        }
        resetToDefaults(defaults);
        reference = defaults;
    }
    bool changed = false;
    AVBased::IProfileAudio* a = profile->GetAudio();
    AVBased::IProfileAudio* ra = reference->GetAudio();
    if (audio && a != nullptr && ra != nullptr) {
        changed = changed || a->GetBitrate() != ra->GetBitrate() ||
                  a->GetChannels() != ra->GetChannels() ||
                  !sameText(a->GetCodec(), ra->GetCodec()) ||
                  a->GetSampleRate() != ra->GetSampleRate();
    }
    AVBased::IProfileVideo* v = profile->GetVideo();
    AVBased::IProfileVideo* rv = reference->GetVideo();
    if (video && v != nullptr && rv != nullptr) {
        changed = changed || !sameText(v->GetCodec(), rv->GetCodec()) ||
                  v->GetBitrate() != rv->GetBitrate() || v->GetFrameRate() != rv->GetFrameRate() ||
                  v->GetHeight() != rv->GetHeight() || v->GetWidth() != rv->GetWidth();
    }
    AVBased::IProfileOptions* o = profile->GetOptions();
    AVBased::IProfileOptions* ro = reference->GetOptions();
    if (threeD && o != nullptr && ro != nullptr) {
        for (const char* key : k3DKeys) {
            changed = changed || o->GetInt(key) != ro->GetInt(key);
        }
    }
    if (defaults != nullptr) {
        defaults->Release();
    }
    return changed;
}

// ---- Texts ----------------------------------------------------------------------------

void frmProfileSettings::retranslateUi() {
    ui->retranslateUi(contentWidget());
    applyParameterTooltips();
    MyWidget::setWindowTitle(tr("Profile Settings", "配置文件设置"));
}

void frmProfileSettings::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    MyWidget::changeEvent(event);
}

void frmProfileSettings::applyParameterTooltips() {
    ui->cbbVCodec->setToolTip(
        tr("Set the video codec for the encoding engine uses.\nIt is the methods of compression "
           "for videos, e.g. ,\nWMV, DivX, XviD, h.264, MPEG, etc and could\nrelated to the output "
           "format you select.",
           "设置编码引擎使用的视频编码器。\n它是视频的压缩方法，例如：\nWMV、DivX、XviD、h.264、"
           "MPEG 等，\n并与所选的输出格式有关。"));
    ui->cbbVSize->setToolTip(
        tr("Set suitable frame size or screen resolution for playback on different devices.\nThe "
           "format is \"width x height\" like 320x240, 640x480 or 1920x1080 pixels.",
           "设置适合在不同设备上播放的画面尺寸或屏幕分辨率。\n格式为“宽 x 高”，例如 320x240、"
           "640x480 或 1920x1080 像素。"));
    ui->cbbVBitRate->setToolTip(
        tr("Set video bitrate (in kbit/s). It is very important for relating to the output video "
           "quality and file size\n(the larger the bit rate you choose, the better the video "
           "quality and the bigger the output file you will get, and vice versa).",
           "设置视频比特率（单位 kbit/s）。它与输出视频的质量和文件大小密切相关\n（比特率越大，"
           "视频质量越好，输出文件也越大，反之亦然）。"));
    ui->cbbVFrameRate->setToolTip(
        tr("Set how many frames should be displayed per second (FPS).\nChoosing higher frame "
           "rate, the video you played back could be more smoothly, \nand usually it is enough to "
           "select 25-30 frame per second, \nfor it can provide a very good viewing experience "
           "for you.",
           "设置每秒显示的帧数（FPS）。\n选择较高的帧率，播放的视频会更流畅，\n通常选择每秒 25-30 "
           "帧就足够了，\n它能为您提供很好的观看体验。"));
    ui->cbbACodec->setToolTip(
        tr("Set the audio codec for the encoding engine uses.\nIt is the methods of compression "
           "for audios, e.g. ,\nAC3, AAC, MP3, etc and could related to the output format you "
           "select.",
           "设置编码引擎使用的音频编码器。\n它是音频的压缩方法，例如：\nAC3、AAC、MP3 等，"
           "并与所选的输出格式有关。"));
    ui->cbbASampleRate->setToolTip(
        tr("Set the audio sampling frequency (the number of samples per second such as 44100 "
           "Hz).",
           "设置音频采样频率（每秒的采样数，例如 44100 Hz）。"));
    ui->cbbABitRate->setToolTip(
        tr("Set the audio bit rate in bit per second.", "设置音频比特率（单位：比特每秒）。"));
    ui->cbbAChannels->setToolTip(
        tr("Set audio channels. The commonly used channels for digital audios are \n1(Mono), "
           "2(Stereo) and 5.1(Dolby Digital).",
           "设置音频声道。数字音频常用的声道有\n1（单声道）、2（立体声）和 5.1（杜比数字）。"));
}

bool frmProfileSettings::showWarning(QWidget* parent, const QString& title, const QString& text,
                                     int buttons) {
    return QMessageBox::warning(parent, title, text, QMessageBox::StandardButtons(buttons)) ==
           QMessageBox::Ok;
}
