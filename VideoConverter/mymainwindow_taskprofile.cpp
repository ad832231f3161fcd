// The main window's current output profile: chosen in the profile chooser,
// edited for the selected task in the Profile Settings dialog (through the
// task descriptor), remembered among the recent profiles after a
// conversion, and the output size it gives the video editor.
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QTextCodec>
#include <QToolButton>

#include <exception>

#include "AVBased/deviceprofile.h"
#include "AVBased/player.h"
#include "AVBased/avbase_types.h"
#include "AVBased/profile.h"
#include "BaseException.h"
#include "CAppSettings.h"
#include "MyMessageBox.h"
#include "PreviewFrame.h"
#include "ProfileTask.h"
#include "QCMultiStream.h"
#include "TaskItem.h"
#include "TaskOutputProfile.h"
#include "frmProfileManager.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "profileConfig.h"
#include "profileListFrame.h"
#include "profileSettings.h"
#include "profile_node_manager.h"
#include "ui_mymainwindow.h"

namespace {

// The source size the crop editor is given for a task without video.
constexpr int kAudioTaskWidth = 600;
constexpr int kAudioTaskHeight = 480;

int profileType(AVBased::IProfile* profile) {
    AVBased::IProfileFormat* format = profile != nullptr ? profile->GetFormat() : nullptr;
    return format != nullptr ? format->GetProfileType() : AVBased::PROFILE_TYPE_NORMAL;
}

int idOfProfile(AVBased::IProfile* profile) {
    AVBased::IProfileInfo* info = profile != nullptr ? profile->GetInfo() : nullptr;
    return info != nullptr ? info->GetID() : 0;
}

// The link's profile, or null with the failure recorded in the calling
// thread's error object.
AVBased::IProfile* loadLinkedProfile(ProfileNodeManager* manager, const LnkData& link) {
    GetTarvoException()->Clear();
    try {
        return manager->loadProfile(link);
    } catch (const CBaseException& e) {
        GetTarvoException()->Assign(&e);
    } catch (const std::exception& e) {
        GetTarvoException()->Set(ERR_STD_EXCEPTION, e.what(), __LINE__, __FILE__);
    } catch (...) {
        GetTarvoException()->Set(ERR_UNEXPECTED, "Unknown exception", __LINE__, __FILE__);
    }
    return nullptr;
}

}  // namespace

void MyMainWindow::connectProfileControls() {
    connect(m_pProfileManager->profileListFrame(), &ProfileListFrame::selectLnkData, this,
            &MyMainWindow::on_profileListFrame_selectLnkData);
    connect(m_pProfileSettings, &QDialog::finished, this,
            &MyMainWindow::on_profileSettings_finished);
    connect(ui->profileSettingsButton, &QToolButton::clicked, this,
            &MyMainWindow::on_profileSettingsButton_clicked);
    connect(ui->outputComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MyMainWindow::on_outputComboBox_currentIndexChanged);
    updateProfileControls();
}

void MyMainWindow::on_profileListFrame_selectLnkData(LnkData& link) {
    qDebug("%s: %d", Q_FUNC_INFO, link.ID);
    // The settings dialog takes the chooser's picks itself while it shows.
    if (m_pProfileSettings != nullptr && m_pProfileSettings->isVisible()) {
        return;
    }
    AVBased::IProfile* picked = loadLinkedProfile(m_pNodeManager, link);
    if (picked == nullptr) {
        // Why (a damaged file, or values no profile may hold) is the run
        // log's.
        qWarning("%s: the profile %d cannot be loaded: %s", Q_FUNC_INFO, link.ID,
                 GetTarvoException()->GetMessage());
        MyMessageBox box(this);
        box.setWindowTitle(m_pNodeManager->getProfileConfig()->getProductName());
        box.setIcon(QMessageBox::Critical);
        box.setText(tr("profile file load error.", "配置文件加载错误。"));
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return;
    }
    if (idOfProfile(picked) != idOfProfile(m_pProfile)) {
        AVBased::IProfile* previous = m_pProfile;
        m_pProfile = picked;
        if (previous != nullptr) {
            previous->Release();
        }
        qDebug("%s: current profile %d", Q_FUNC_INFO, idOfProfile(m_pProfile));
        // Another profile: every task's per-stream choices start again from
        // its defaults.
        applyMultiStreamSettings(m_pProfile, true);
    } else {
        // The same profile: the current object, with whatever the user set
        // in it, stays.
        picked->Release();
    }
    bindMultiStreamManager();
    showCurrentProfile();
    m_pProfileManager->profileListFrame()->popupReset();
    updateProfileControls();
}

void MyMainWindow::updateProfileControls() {
    const int type = profileType(m_pProfile);
    const bool copyLike =
        type == AVBased::PROFILE_TYPE_REMUX || type == AVBased::PROFILE_TYPE_NO_EDIT;
    if (copyLike || type == AVBased::PROFILE_TYPE_MULTI_TRACK) {
        ui->cbMerge->setChecked(false);
        ui->cbMerge->setEnabled(false);
    } else {
        ui->cbMerge->setEnabled(true);
    }
    ui->profileSettingsButton->setEnabled(!copyLike);
}

void MyMainWindow::on_profileSettingsButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    MainUiPlayerPause();
    if (m_pProfile == nullptr) {
        return;
    }
    // Tasks not yet decided take the profile's per-stream settings.
    applyMultiStreamSettings(m_pProfile, false);
    if (profileType(m_pProfile) != AVBased::PROFILE_TYPE_MULTI_TRACK) {
        // A clone handed out before whose dialog never finished is not the
        // current profile and belongs to nobody else.
        if (m_bProfileTaskCloneOwned && m_pProfileTask->profile != nullptr &&
            m_pProfileTask->profile != m_pProfile) {
            m_pProfileTask->profile->Release();
        }
        m_pProfileTask->setProfile(m_pProfile);
        m_bProfileTaskCloneOwned = true;
        // A profile the dialog cannot show is recorded, and the dialog stays
        // closed.
        GetTarvoException()->Clear();
        TARVO_BOUNDARY_VOID([&] { m_pProfileSettings->setProfileTask(m_pProfileTask); });
        if (GetTarvoException()->GetCode() != 0) {
            qWarning("%s: %s", Q_FUNC_INFO, GetTarvoException()->GetMessage());
            return;
        }
        m_pProfileSettings->setModal(true);
        m_pProfileSettings->show();
        return;
    }
    TaskItem* task = m_pSelectedItem;
    if (task != nullptr && task->GetKind() != TaskItem::KIND_DVD_DISC &&
        task->GetKind() != TaskItem::KIND_BD_TITLE_MODE_DISC) {
        m_pMultiStreamDialog->SetTaskItem(task, m_pMultiStreamManager);
        m_pMultiStreamDialog->setModal(true);
        m_pMultiStreamDialog->showNormal();
        return;
    }
    MyMessageBox box(this);
    box.setWindowTitle(productTitle());
    box.setText(
        tr("Please select a task on list before setting.", "请先在列表中选择一个任务再进行设置。"));
    box.exec();
}

void MyMainWindow::on_profileSettings_finished(int result) {
    qDebug("%s: %d", Q_FUNC_INFO, result);
    AVBased::IProfile* edited = m_pProfileTask != nullptr ? m_pProfileTask->profile : nullptr;
    if (edited != nullptr && m_bProfileTaskCloneOwned && edited != m_pProfile) {
        AVBased::IProfile* previous = m_pProfile;
        m_pProfile = edited;
        if (previous != nullptr) {
            previous->Release();
        }
    }
    // From here the descriptor's pointer is the current profile, owned here.
    m_bProfileTaskCloneOwned = false;
    bindMultiStreamManager();
    showCurrentProfile();
    // The dialog may have handed over a profile of another kind (a copy
    // profile picked in its chooser, say).
    updateProfileControls();
    shouldSelectItem();
}

void MyMainWindow::conversionDialog_accepted() {
    qDebug("%s", Q_FUNC_INFO);
    if (m_pNodeManager != nullptr && m_pProfile != nullptr) {
        m_pNodeManager->addRecentProfile(m_pProfile);
    }
}

void MyMainWindow::on_outputComboBox_currentIndexChanged(int) {
    updateStatusBar();
}

QObject* MyMainWindow::AutoDeviceProfileForEditor() {
    TaskItem* task = m_pSelectedItem;
    if (task == nullptr || m_pProfile == nullptr) {
        return nullptr;
    }
    AVBased::IProfile* clone = m_pProfile->Clone();
    if (clone == nullptr) {
        return nullptr;
    }
    // Fitted as the task's conversion fits its own clone, a disc title's as
    // well as a file's: the size told is the size written.
    TaskOutputProfile::Fit(clone, TaskProfileSource::FromTask(task), m_pDeviceProfile);
    auto* answer = new QObject;
    AVBased::IProfileVideo* video = clone->GetVideo();
    answer->setProperty("width", video != nullptr ? video->GetWidth() : 0);
    answer->setProperty("height", video != nullptr ? video->GetHeight() : 0);
    clone->Release();
    return answer;
}

void MyMainWindow::ReadProfileSizeInfoForCrop() {
    CheckProfileForEditor();
    AVBased::IProfileFormat* format = m_pProfile != nullptr ? m_pProfile->GetFormat() : nullptr;
    if (format == nullptr) {
        return;
    }
    if (format->GetStreamKind() == AVBased::PROFILE_STREAMS_AUDIO_ONLY) {
        emit sentSizeAndRatioToEditorDialog(0, 0, QString());
        return;
    }
    AVBased::IProfileVideo* video = m_pProfile->GetVideo();
    int width = video != nullptr ? video->GetWidth() : 0;
    int height = video != nullptr ? video->GetHeight() : 0;
    QString label;
    if (width == 0 || height == 0) {
        if (m_pSelectedItem == nullptr) {
            return;
        }
        if (m_pSelectedItem->GetKind() == TaskItem::KIND_AUDIO_FILE) {
            width = kAudioTaskWidth;
            height = kAudioTaskHeight;
        } else {
            // The size the output gets: the picture as it is seen.
            width = AVBased::ShownWidth(static_cast<int>(m_pSelectedItem->m_dSourceVideoWidth),
                                        m_pSelectedItem->GetSourcePixelAspect());
            height = static_cast<int>(m_pSelectedItem->m_dSourceVideoHeight);
        }
        label = tr(" (Original)", " (原始)");
    }
    if (width == -1 || height == -1) {
        QObject* answer = AutoDeviceProfileForEditor();
        if (answer == nullptr) {
            return;
        }
        width = answer->property("width").toInt();
        height = answer->property("height").toInt();
        delete answer;
        label = tr(" (Auto)", " (自动)");
    }
    emit sentSizeAndRatioToEditorDialog(width, height, label);
}
