// SingleProfileTask: the process's one descriptor of the selected task that
// the Profile Settings dialog edits (ProfileTask: a clone of the current
// output profile and a description of the task's source). It knows the main
// window's task list and output-folder box, from which it is filled.
//
// The main window creates the one SingleProfileTask through instance() and
// deletes it at shut-down; a later instance() makes a new one. The profile
// clone is not owned by the descriptor: setProfile makes it for the settings
// dialog, and when the dialog has finished the main window takes it as its
// current profile. The codec texts of media point into the stream records
// of the described task and stay valid while that task lives. GUI thread
// only.
#pragma once

#include <QString>
#include <QtGlobal>

#include "AVBased/deviceprofile.h"
#include "TaskOutputProfile.h"
#include "profile_task.h"

class QComboBox;
class TaskItem;
class TaskItemTreeView;
namespace AVBased {
class IProfile;
}

class SingleProfileTask : public ProfileTask {
public:
    // The one descriptor, made on the first call.
    static SingleProfileTask* instance();
    ~SingleProfileTask() override;

    // profile = a clone of p (the previous clone is left to its owner), then
    // the description of the task view's current task. Returns this.
    SingleProfileTask* setProfile(AVBased::IProfile* p);
    // The task view steps to the previous or next row (which selects it in
    // the main window) and the description follows it. False, with the
    // media fields cleared, when the view then has no current task.
    bool selectPrevTask() override;
    bool selectNextTask() override;
    // The conversion's own fitting of the task's profile (TaskOutputProfile),
    // so that the table shows what a conversion writes.
    void fitProfile(AVBased::IProfile* profile, AVBased::IDeviceProfile* device) const override;
    // Describes a media-file (sound files included), Blu-ray or DVD task as
    // its conversion does (TaskProfileSource: the size the picture is seen
    // at, fps 0 for an unknown frame rate, bit rates 0 where unknown), its
    // trimmed length and a media file's size; any other task leaves the
    // descriptor unchanged.
    void fillFromTask(TaskItem* task);

    TaskItemTreeView* taskView = nullptr;
    QComboBox* outputCombo = nullptr;

private:
    SingleProfileTask() = default;
    // Clears the media description (no video, no codecs, every number 0).
    void clearMedia();
    bool fillFromCurrentTask();

    // The described task as the conversion sees it; media is its Describe.
    TaskProfileSource m_source;
};
