// The Profile Settings dialog as the main window sets it up, over the
// installed profile library with the user's files in a fresh folder: the
// node manager, the chooser panel, and a task descriptor describing a
// 1280x720 H.264/AAC source of one minute.
#pragma once

#include <QComboBox>
#include <QString>
#include <memory>

#include "InstalledLibrary.h"
#include "ModalAnswers.h"
#include "profile_task.h"

class ProfileListFrame;
class frmProfileSettings;
namespace AVBased {
class IProfile;
}

namespace Installed {
constexpr int kMp4 = 10001001;
constexpr int kMp4Hevc = 10001002;
constexpr int kMp3 = 10001101;
constexpr int kIPhone = 10001202;
constexpr int kAppleTV = 10001204;
constexpr int kCopySameFormat = 10001702;
constexpr int k3DRedBlue = 10001801;
constexpr int k3DSideBySide = 10001803;
constexpr int kCustomCategory = 10000;
}  // namespace Installed

class SettingsBench {
public:
    SettingsBench();
    ~SettingsBench();

    // The library loaded and the dialog bound to it.
    bool ready() const { return m_ready; }

    // Binds the dialog to a copy of the profile of link id (as the main
    // window hands it a clone of its current profile) and shows it.
    bool open(int id);
    // The profile of link id as the library opens it (owned by the caller).
    AVBased::IProfile* load(int id);

    template <class T>
    T* child(const char* name) const {
        return dialogWidget()->findChild<T*>(QString::fromLatin1(name));
    }
    // Types text into an editable combo as a user does.
    void type(const char* combo, const QString& text);
    // Chooses the item text of a combo; false when it has none.
    bool choose(const char* combo, const QString& text);
    QComboBox* combo(const char* name) const { return child<QComboBox>(name); }
    // The information table as plain text.
    QString info() const;
    void pressOk();
    void pressCancel();

    InstalledLibrary library;
    ModalAnswers answers;
    ProfileTask task;
    std::unique_ptr<ProfileListFrame> panel;
    std::unique_ptr<frmProfileSettings> dialog;

private:
    QWidget* dialogWidget() const;
    bool m_ready = false;
};
