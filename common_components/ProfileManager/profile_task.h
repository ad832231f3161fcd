// ProfileTask: the descriptor the Profile Settings dialog edits: a profile
// and a description of the selected task's source (for the information
// table), with steps to the previous and next task. The main window fills
// its one descriptor (SingleProfileTask) before each opening of the dialog.
//
// The profile is not owned by the descriptor: its filler and the dialog
// hand it over between them (see frmProfileSettings). The codec texts of
// media point into the described task's stream records. GUI thread only.
#pragma once

#include <QString>
#include <QtGlobal>

#include "AVBased/deviceprofile.h"

namespace AVBased {
class IDeviceProfile;
class IProfile;
}  // namespace AVBased

class ProfileTask {
public:
    ProfileTask() = default;
    virtual ~ProfileTask() = default;
    ProfileTask(const ProfileTask&) = delete;
    ProfileTask& operator=(const ProfileTask&) = delete;

    // Step the descriptor to the previous or next task; false when there is
    // none.
    virtual bool selectPrevTask() { return false; }
    virtual bool selectNextTask() { return false; }
    // Adjusts profile (a copy the dialog owns) to the described task as a
    // conversion of the task does, so that the information table shows
    // what the conversion writes. This one: the device profile's fitting
    // to media (none without device), then the source's video bitrate
    // where profile leaves it unset.
    virtual void fitProfile(AVBased::IProfile* profile, AVBased::IDeviceProfile* device) const;

    AVBased::IProfile* profile = nullptr;
    // A task is described (a sound file too; not a disc's own row, whose
    // titles are the tasks).
    bool hasTask = false;
    // The described task has a video stream (media's vcodec is set); its
    // sound, when media's acodec is set.
    bool hasVideo = false;
    AVBased::TaskMediaInfo media;
    QString taskName;
    double selectedDuration = 0.0;  // seconds
    qint64 checkedDuration = 0;     // seconds
    qint64 freeSpace = 0;           // bytes
    // Bytes of the source file; 0 when unknown (a disc's title).
    qint64 sourceSize = 0;
    // Set by the settings dialog when it changed the profile.
    bool changed = false;
};
