// Why a task failed: a kind the caller can act on and a reason text for
// "App.log". Stage code throws StageError; the pipeline keeps the first one.
#pragma once

#include <stdexcept>
#include <string>

namespace kovrane {

enum class FailureKind {
    None,
    Cancelled,
    BadJob,            // the job description cannot be carried out as given
    SourceUnreadable,  // missing, not a media file, or a read error
    SourceTruncated,   // the source's data ends well before its declared duration
    SourceDamaged,     // the source's data is damaged where the task failed
    NoStream,          // a chosen stream does not exist
    EncoderMissing,    // this FFmpeg build lacks the named encoder
    CodecError,        // a decoder or encoder refused to work
    FilterError,       // the filter graph cannot be built or run
    DiskFull,          // ENOSPC or EDQUOT while writing the output
    FileTooLarge,      // EFBIG: the destination file system caps the file size
    OutputError,       // any other failure to create, write or rename the output
    VerifyFailed,      // the finished output lacks streams or length
    SplitImpossible,   // a part cannot be kept under the size limit
    SourceEmpty,       // the source gives no pictures or sound in the chosen range
    DiscIncomplete,    // a disc to copy whole lacks a file, or has one cut short
    Internal,
};

// Short stable name of a kind, for log lines ("DiskFull", ...).
const char* failureKindName(FailureKind kind);

class StageError : public std::runtime_error {
public:
    // inDecoding: the failure arose in decoding the source, or from what
    // damage there left of a stream (nothing at all); damage met before it
    // may be its cause.
    StageError(FailureKind kind, const std::string& reason, bool inDecoding = false)
        : std::runtime_error(reason), kind_(kind), inDecoding_(inDecoding) {}
    FailureKind kind() const { return kind_; }
    bool inDecoding() const { return inDecoding_; }

private:
    FailureKind kind_;
    bool inDecoding_;
};

// FFmpeg's text for an AVERROR code; for errno-based codes it ends with
// "(errno <n>)".
std::string avErrorText(int averror);

// The failure kind of an error met while creating, writing, flushing or
// renaming an output file: full disk and file-size caps are their own kinds,
// never codec failures.
FailureKind classifyOutputError(int averror);

// A StageError for an output error: kind by classifyOutputError, reason naming
// what was being done, the file and the system's text with its errno.
StageError outputError(int averror, const std::string& doing, const std::string& path);

// Whether a failure can come of damage in the source: one of decoding
// (StageError::inDecoding), the filters given what damage made, or too
// little of the source decoded. Encoders and the output are not the
// source's.
bool damageCanCause(FailureKind kind, bool inDecoding);

// The SourceDamaged failure of the source at path, damaged from seconds on,
// for which the task failed with consequence (kept in the reason).
StageError sourceDamaged(const std::string& path, double seconds, const std::string& consequence);

// The SourceTruncated failure of the source at path whose data ends at reach
// seconds, before the declared seconds it says it lasts; grounds: what
// declares them, in words ("" untold).
StageError sourceTruncated(const std::string& path, double reach, double declared,
                           const std::string& grounds = "");

// The SourceTruncated failure of the source at path whose bytes end before
// its own structure says they do (CutShort.h), where: "inside its Matroska
// segment of ... bytes, of which the file holds ..."; its data end at reach
// seconds, before the declared seconds it states (0: none stated) on
// grounds.
StageError sourceCutShort(const std::string& path, double reach, const std::string& where,
                          double declared, const std::string& grounds);

// The SourceTruncated failure of the source at path that changed while it
// was converted (SourceSnapshot.h); change: what changed, in words.
StageError sourceChanged(const std::string& path, const std::string& change);

}  // namespace kovrane
