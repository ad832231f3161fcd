/*
 * Builds the errors a conversion ends with, pairing a FailureKind for the caller to act on with a
 * sentence for the log. Output errors start from an AVERROR code, which is first classified and
 * then worded; source errors start from a path, positions in seconds and phrases the caller
 * supplies. The builders return the StageError and leave throwing to the caller, and they keep no
 * state. They leave inDecoding at false.
 */
#include "ConvertFailure.h"

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

#include "StreamTime.h"

namespace kovrane {

// The switch has no default, so a compiler can warn when a new kind lacks a case; a value outside
// the enumerators falls through to "Unknown".
const char* failureKindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::None:
            return "None";
        case FailureKind::Cancelled:
            return "Cancelled";
        case FailureKind::BadJob:
            return "BadJob";
        case FailureKind::SourceUnreadable:
            return "SourceUnreadable";
        case FailureKind::SourceTruncated:
            return "SourceTruncated";
        case FailureKind::SourceDamaged:
            return "SourceDamaged";
        case FailureKind::NoStream:
            return "NoStream";
        case FailureKind::EncoderMissing:
            return "EncoderMissing";
        case FailureKind::CodecError:
            return "CodecError";
        case FailureKind::FilterError:
            return "FilterError";
        case FailureKind::DiskFull:
            return "DiskFull";
        case FailureKind::FileTooLarge:
            return "FileTooLarge";
        case FailureKind::OutputError:
            return "OutputError";
        case FailureKind::VerifyFailed:
            return "VerifyFailed";
        case FailureKind::SplitImpossible:
            return "SplitImpossible";
        case FailureKind::SourceEmpty:
            return "SourceEmpty";
        case FailureKind::DiscIncomplete:
            return "DiscIncomplete";
        case FailureKind::Internal:
            return "Internal";
    }
    return "Unknown";
}

// The result of av_strerror is not checked, since it writes a generic text even for a code it
// doesn't know.
std::string avErrorText(int averror) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(averror, text, sizeof text);
    std::string result = text;
    // AVERROR(e) is -e for system errors; FFmpeg's own codes are large tags.
    if (averror < 0 && -averror < 4096) {
        // On Linux a full disk is -28 and gets " (errno 28)", while AVERROR_EOF, a tag in the
        // hundreds of millions, gets no number.
        result += " (errno " + std::to_string(-averror) + ")";
    }
    return result;
}

FailureKind classifyOutputError(int averror) {
    if (averror == AVERROR(ENOSPC) || averror == AVERROR(EDQUOT)) {
        return FailureKind::DiskFull;
    }
    if (averror == AVERROR(EFBIG)) {
        return FailureKind::FileTooLarge;
    }
    return FailureKind::OutputError;
}

// The parts join into one sentence, so doing must read on after "while": "writing" gives: The
// destination disk is full while writing "a.mp4": No space left on device (errno 28).
StageError outputError(int averror, const std::string& doing, const std::string& path) {
    const FailureKind kind = classifyOutputError(averror);
    std::string reason;
    if (kind == FailureKind::DiskFull) {
        reason = "The destination disk is full";
    } else if (kind == FailureKind::FileTooLarge) {
        reason = "The destination file system does not allow a file this large";
    } else {
        reason = "Cannot write the output";
    }
    reason += " while " + doing + " \"" + path + "\": " + avErrorText(averror);
    return StageError(kind, reason);
}

// VerifyFailed and FilterError count whatever inDecoding says; DiskFull, for one, counts only with
// it set. A SourceDamaged error from sourceDamaged gives false, so it isn't blamed on damage a
// second time.
bool damageCanCause(FailureKind kind, bool inDecoding) {
    return inDecoding || kind == FailureKind::VerifyFailed || kind == FailureKind::FilterError;
}

StageError sourceDamaged(const std::string& path, double seconds, const std::string& consequence) {
    std::string detail = consequence;
    // The consequence continues after a colon, so its capital is lowered: "No picture" becomes "no
    // picture". Only ASCII capitals change; digits and the bytes of other UTF-8 letters stay, and
    // an empty text is never indexed.
    if (!detail.empty() && detail[0] >= 'A' && detail[0] <= 'Z') {
        detail[0] = static_cast<char>(detail[0] - 'A' + 'a');
    }
    return StageError(FailureKind::SourceDamaged, "The source \"" + path + "\" is damaged at " +
                                                      clockText(seconds) + ": " + detail);
}

// Both times are worded by one call, because formatting each alone could print the same number
// twice and make the sentence contradict itself.
StageError sourceTruncated(const std::string& path, double reach, double declared,
                           const std::string& grounds) {
    // Lengths a few samples apart are written as far as they differ.
    const std::pair<std::string, std::string> apart = secondsApartText(reach, declared);
    return StageError(FailureKind::SourceTruncated,
                      "The source \"" + path + "\" ends at " + apart.first +
                          " s, before its declared duration of " + apart.second + " s" +
                          (grounds.empty() ? "" : " (declared by " + grounds + ")"));
}

StageError sourceCutShort(const std::string& path, double reach, const std::string& where,
                          double declared, const std::string& grounds) {
    // The clause brings its own commas at both ends so that where can follow it directly. With
    // declared at 0 it is empty, grounds are dropped too, and the text runs from the reach
    // straight to where.
    const std::string before =
        declared > 0 ? ", before its declared duration of " + secondsText(declared) + " s" +
                           (grounds.empty() ? "" : " (declared by " + grounds + ")") + ","
                     : "";
    return StageError(FailureKind::SourceTruncated,
                      "The source \"" + path + "\" ends at " + secondsText(reach) + " s" + before +
                          " " + where +
                          ": the file is incomplete, as a download or a copy that did not "
                          "finish leaves it");
}

// Shares its kind with sourceTruncated and sourceCutShort, so only the reason text tells them
// apart. A full stop is added after change, which should come without one.
StageError sourceChanged(const std::string& path, const std::string& change) {
    return StageError(FailureKind::SourceTruncated,
                      "The source \"" + path + "\" changed while it was converted: " + change +
                          ". It is probably still being written; the output would hold only "
                          "what was there when it was read. Convert it once it is complete");
}

}  // namespace kovrane
