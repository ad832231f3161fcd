// TaskOutputProfile: the output profile of one conversion job. Each job
// clones the main window's current profile and adjusts the clone to its
// task: the mode the converter expects, a frame rate for sources whose own
// rate cannot be kept, the keep-aspect option of a "Fit" crop, the output
// tracks of a multi-track profile from the task's per-stream records, the
// iPod bitrate cap, the device profile's fitting to the source and a
// default video bitrate. The current profile itself is never changed.
//
// Ownership: the object owns the clone and releases it when it is
// destroyed, on every way out of the job (exceptions included); the
// converter keeps its own copy of what it was given. The current profile,
// the multi-stream manager, the device profile and everything the source
// description points at are borrowed for the duration of Build.
//
// GUI thread (the manager and the task records live there). Build reports
// only the failure to clone (false, with the calling thread's error object
// set by the profile); every other missing piece leaves its step out.
#pragma once

#include <QList>

#include "AVBased/deviceprofile.h"

class QCMultiStreamInfo;
class QCMultiStreamManager;
class TaskItem;
namespace AVBased {
class IProfile;
struct DVDAudioInfo;
struct DVDVideoInfo;
struct MovieInfo;
struct StreamInfo;
}  // namespace AVBased

// What the adjustment needs to know of one task, filled from its task item
// (FromTask). The conversion's jobs and the Profile Settings table both
// describe a task through it, so the table shows what a conversion writes.
struct TaskProfileSource {
    enum Kind { MEDIA_FILE, DVD, BLURAY };

    Kind kind = MEDIA_FILE;
    // TaskItem::HasVideo: the bitrate steps run only for tasks with video.
    bool hasVideo = false;
    // TaskItem::IsCropKeepAspect ("Fit").
    bool cropKeepAspect = false;
    // TaskItem::GetSourcePixelAspect: the device profile is told the size
    // the picture is seen at.
    double pixelAspect = 1.0;
    // TaskItem::IsMultiStream and TaskItem::IsMergeTracks.
    bool multiStream = false;
    bool mergeTracks = false;
    // The task's per-stream records, in order (owned by the task). DVD
    // subtitle records may be switched to copying.
    QList<QCMultiStreamInfo*> streamRecords;
    // The chosen video and audio streams (media files, Blu-ray); null when
    // none is chosen.
    const AVBased::StreamInfo* video = nullptr;
    const AVBased::StreamInfo* audio = nullptr;
    // The movie the track ids refer to: the DVD title's or the Blu-ray
    // task's current movie (media files leave it null).
    const AVBased::MovieInfo* movie = nullptr;
    // DVD: the title set's video and the chosen audio track.
    const AVBased::DVDVideoInfo* dvdVideo = nullptr;
    const AVBased::DVDAudioInfo* dvdAudio = nullptr;

    // The fields every task item answers and the item's chosen streams: a
    // media file's (VideoItem) or a Blu-ray task's current streams and
    // movie, a DVD title's or chapter's movie, title set video and chosen
    // sound track. kind follows the item's kind; a null task gives the
    // empty source.
    static TaskProfileSource FromTask(TaskItem* task);

    // The source as the device profile is told it: codecs, the size the
    // picture is seen at (the pixel shape applied: the width the converter
    // writes for an "original" size), frame rate, bit rates (0 where the
    // source does not tell them: a DVD's), sample rate and channels. The
    // codec texts point into the task's records.
    AVBased::TaskMediaInfo Describe() const;
};

class TaskOutputProfile {
public:
    TaskOutputProfile() = default;
    ~TaskOutputProfile();
    TaskOutputProfile(const TaskOutputProfile&) = delete;
    TaskOutputProfile& operator=(const TaskOutputProfile&) = delete;

    // Clones current and adjusts the clone to source (a clone made before
    // is released first). manager: the main window's multi-stream manager,
    // bound to current (may be null: no track is added); device: the device
    // profile (may be null: no fitting). False only when current is null or
    // cannot be cloned.
    bool Build(AVBased::IProfile* current, const TaskProfileSource& source,
               QCMultiStreamManager* manager, AVBased::IDeviceProfile* device);

    // Adjusts profile itself to source as Build adjusts its clone, the
    // output tracks of a multi-track profile left out; the Profile Settings
    // table shows through it what a conversion of the task writes. device
    // may be null (no fitting). Returns the description the device profile
    // was given; *frameRateUnset (when not null) tells whether profile kept
    // the source's frame rate. Nothing for a null profile.
    static AVBased::TaskMediaInfo Fit(AVBased::IProfile* profile, const TaskProfileSource& source,
                                      AVBased::IDeviceProfile* device,
                                      bool* frameRateUnset = nullptr);

    // The adjusted clone, owned by this object; null before a successful
    // Build.
    AVBased::IProfile* profile() const { return m_pClone; }
    // True when the profile keeps the source's frame rate (its rate is 0):
    // the edit timeline then takes the rate from the source.
    bool frameRateUnset() const { return m_bFrameRateUnset; }
    // The description handed to the device profile.
    const AVBased::TaskMediaInfo& mediaInfo() const { return m_media; }

    // The writer the converter should use for profile: "WMVExporter" for
    // the video codecs "wmv3" and "wvc1" or the audio codec "wmav3",
    // "QTExporter" for the kinds "Final Cut Pro" and "QuickTime Movie
    // Format", else "FFExporter" (all compared exactly). SetExporter stores
    // it in profile's format; nothing for a null profile or one without a
    // format.
    static const char* ExporterFor(AVBased::IProfile* profile);
    static void SetExporter(AVBased::IProfile* profile);
    // Stores the largest size of one output file ("ExportPerFileSize") in
    // profile's options, making the options when it has none. False for a
    // null profile or when the options cannot be made.
    static bool SetPerFileSize(AVBased::IProfile* profile, double bytes);

private:
    void addTracks(AVBased::IProfile* current, const TaskProfileSource& source,
                   QCMultiStreamManager* manager);
    void release();

    AVBased::IProfile* m_pClone = nullptr;
    bool m_bFrameRateUnset = false;
    AVBased::TaskMediaInfo m_media;
};
