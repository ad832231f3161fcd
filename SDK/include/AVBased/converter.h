// The converter of libkovrane.so: a queue of conversion tasks (transcoding
// through edit timelines, remuxing, full-disc copies) that runs up to a
// number of tasks at once.
//
// Made by CreateAVConverter and owned by the caller until Free. Threads: Stop
// and RemoveAllTasks may be called from a thread of the caller's own while
// the creating thread goes on polling (GetTaskInfo, HasPendingTasks); every
// other operation comes from the creating thread. Failures follow the
// convention of avbase_types.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "TarvoRuntime.h"

namespace AVBased {

class IAVManager;
class IProfile;

// Source kinds of IAVConverter::AddTask for full-disc copies.
constexpr const char* CONVERT_SOURCE_DVD = "DVD";
constexpr const char* CONVERT_SOURCE_BD = "BD";

// A run killed an instant before a program starts may still be ending
// (RemoveStaleConversionOutputs takes only what runs that have ended left):
// a program sweeps its folders again this long after its start.
constexpr int STALE_OUTPUT_GRACE_SECONDS = 10;

// Flags of IAVConverter::AddTask.
// The user's Overwrite rule: the files at the destination (and at its
// "_Part<n>" names) when the task is added may be replaced by the finished
// output, each only while it is still that file. They are looked up on a
// thread of the converter's own (AddTask waits on no folder), and the task
// waits for the answer before it starts writing. Without it, and for any
// other file found at the output's name when the output is finished, the
// output takes the next free name instead ("<name>(0).<ext>", or the count
// after the one its name ends in), which ConvertTaskInfo::outputPath gives.
constexpr int CONVERT_TASK_REPLACE = 1;

enum ConvertTaskState : int {
    CONVERT_TASK_WAITING = 0,
    CONVERT_TASK_RUNNING = 1,
    CONVERT_TASK_PAUSED = 2,
    CONVERT_TASK_CANCELLED = 3,
    CONVERT_TASK_ERROR = 4,
    CONVERT_TASK_FINISHED = 5,
};

// Why a task ended in CONVERT_TASK_ERROR, for the user: what went wrong in
// words the program can translate. The record's failureReason says it in
// detail (paths, the system's own text).
enum ConvertFailure : int {
    CONVERT_FAILURE_NONE = 0,
    CONVERT_FAILURE_BAD_JOB = 1,            // the task cannot be carried out as given
    CONVERT_FAILURE_SOURCE_UNREADABLE = 2,  // missing, not a media file, or a read error
    CONVERT_FAILURE_SOURCE_TRUNCATED = 3,   // the source ends before its declared length
    CONVERT_FAILURE_NO_STREAM = 4,          // a chosen stream does not exist
    CONVERT_FAILURE_ENCODER_MISSING = 5,    // no encoder for the profile's codec
    CONVERT_FAILURE_CODEC_ERROR = 6,        // a decoder or encoder refused to work
    CONVERT_FAILURE_FILTER_ERROR = 7,       // the picture or sound edits cannot be applied
    CONVERT_FAILURE_DISK_FULL = 8,          // no space left for the output
    CONVERT_FAILURE_FILE_TOO_LARGE = 9,     // the file system caps the file's size
    CONVERT_FAILURE_OUTPUT_ERROR = 10,      // the output cannot be created, written or renamed
    CONVERT_FAILURE_VERIFY_FAILED = 11,     // the finished output lacks streams or length
    CONVERT_FAILURE_SPLIT_IMPOSSIBLE = 12,  // a part cannot be kept under the size limit
    CONVERT_FAILURE_INTERNAL = 13,          // anything else
    CONVERT_FAILURE_SOURCE_EMPTY = 14,      // no pictures or sound in the chosen range
    CONVERT_FAILURE_DISC_INCOMPLETE = 15,   // a disc copy lacks a file or has one cut short
    CONVERT_FAILURE_SOURCE_DAMAGED = 16,    // the source's data is damaged where the task failed
};

// Bytes of ConvertTaskInfo::failureReason, its terminating zero included.
constexpr int CONVERT_FAILURE_REASON_SIZE = 1024;
// Bytes of ConvertTaskInfo::outputPath, its terminating zero included.
constexpr int CONVERT_OUTPUT_PATH_SIZE = 4096;

// The progress of one task, owned and updated by the converter. Its fields
// are atomic: the converter's threads store them and any thread may read them
// at any time without a lock (fields read one by one may come from
// successive updates).
struct ConvertTaskInfo {
    std::atomic<int> state{CONVERT_TASK_WAITING};  // ConvertTaskState
    std::atomic<double> elapsed{0.0};              // seconds the task has run
    std::atomic<double> duration{0.0};             // media seconds the task covers
    std::atomic<double> timeLeft{0.0};             // the converter's estimate, milliseconds
    std::atomic<double> progress{0.0};             // percent done, 0 to 100
    std::atomic<int64_t> bytesWritten{0};          // output bytes written so far
    // Set once, before state becomes CONVERT_TASK_ERROR, and never changed
    // after: read them only once state was seen to be CONVERT_TASK_ERROR.
    std::atomic<int> failure{CONVERT_FAILURE_NONE};  // ConvertFailure
    // Zero-terminated UTF-8 (cut at a character's start when longer).
    char failureReason[CONVERT_FAILURE_REASON_SIZE] = {};
    // Set once, before state becomes CONVERT_TASK_FINISHED, and never
    // changed after: the path the output was written under, zero-terminated
    // UTF-8. The destination, or the free name taken when another file was
    // at it (CONVERT_TASK_REPLACE); for an output split into parts, the name
    // their "_Part<n>" names are made from; for a disc copy, its folder.
    char outputPath[CONVERT_OUTPUT_PATH_SIZE] = {};

    static_assert(std::atomic<double>::is_always_lock_free, "progress must be lock-free");
    static_assert(std::atomic<int64_t>::is_always_lock_free, "progress must be lock-free");
};

class IAVConverter {
public:
    // Destroys the converter, stopping what runs. Every task record becomes
    // invalid.
    virtual void Free() = 0;
    // Adds a task; returns its id, -1 on failure. source (UTF-8) is a source
    // locator (remux), a ".seix" timeline path (which need not exist yet: it
    // is opened when the task starts) or a disc folder or image (full-disc
    // copy); destination (UTF-8) is the final output path, or the folder of a
    // disc copy. The converter takes a copy of profile; the caller keeps its
    // object. flags: 0, or CONVERT_TASK_REPLACE for a conversion under the
    // user's Overwrite rule. importerName: IMPORTER_SIMPLE_EDIT for
    // timelines, IMPORTER_DVD for DVD locators, CONVERT_SOURCE_DVD or
    // CONVERT_SOURCE_BD for disc copies, null for media-file locators.
    virtual int AddTask(const char* source, const char* destination, IProfile* profile,
                        int flags, const char* importerName) = 0;
    // Starts the queue, or continues it after Pause.
    virtual bool Start() = 0;
    // Stops every running task; with wait it returns once they have ended.
    virtual void Stop(bool wait) = 0;
    virtual void Pause() = 0;
    // True while the queue is idle or paused, false while it runs.
    virtual bool CanStart() = 0;
    // Drops every task; their records become invalid.
    virtual void RemoveAllTasks() = 0;
    // The task's record, valid and current while the task exists; null for
    // an unknown id.
    virtual ConvertTaskInfo* GetTaskInfo(int taskId) = 0;
    // False once no task is left to run.
    virtual bool HasPendingTasks() = 0;
    // Tasks converted at once (at least 1).
    virtual void SetMaxProcessCount(int count) = 0;
    // Processor cores the codecs may use (at least 1).
    virtual void SetCpuCoreCount(int count) = 0;
    // Converts only lengthMs (-1: to the end) from startMs of a remux task's
    // source.
    virtual bool SetTaskTimeRange(int taskId, int startMs, int lengthMs) = 0;
    // Cancels one task, the others going on: a waiting task ends at once, a
    // running or paused one as soon as its stages stop; either way in
    // CONVERT_TASK_CANCELLED with no output left behind. Nothing for a task
    // that has ended; false for an unknown id.
    virtual bool CancelTask(int taskId) = 0;
};

}  // namespace AVBased

// A new converter that reads its sources through manager (not owned; it must
// outlive the converter). Null on failure.
TARVO_EXPORT AVBased::IAVConverter* CreateAVConverter(AVBased::IAVManager* manager);

// Removes from folder the unfinished outputs that conversions which ended
// without cleaning up (killed, crashed) left there: the hidden
// ".<name>.<random>.part" files and ".<name>.partial-<pid>" folders of
// full-disc copies that such a run noted making, each only while its name
// still leads to the very file or folder made (a partial folder with
// everything in it). Nothing of a run still going, nothing merely named
// alike, and nothing a run left to the user (a finished output that could
// not take its name) is taken. The converter does this itself whenever it
// starts writing into a folder; a program calls it for the folders it
// writes to when it starts (again after AVBased::STALE_OUTPUT_GRACE_SECONDS,
// for a run killed an instant before). Answers how many files and folders
// were removed (0 when folder cannot be read).
TARVO_EXPORT int RemoveStaleConversionOutputs(const char* folder);
