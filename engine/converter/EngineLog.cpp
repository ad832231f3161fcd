/*
 * Brings the engine's own lines and FFmpeg's messages into one log, and thins out repeated damage
 * reports. FFmpeg runs the callback on whichever thread is logging, so the unfinished line and the
 * demuxer error count are kept per thread and need no lock.
 */
#include "EngineLog.h"

#include <cstdarg>

#include "LibraryLog.h"
#include "TarvoRuntime.h"

extern "C" {
#include <libavutil/log.h>
}

namespace kovrane {

namespace {
constexpr long kDamageLinesInFull = 20;
constexpr long kDamageLineEvery = 100;
}  // namespace

void logLine(LogLevel level, const std::string& text) {
    enginecommon::writeLog("kovrane", level, text);
}

void logDamage(const char* where, const std::string& text, long count) {
    // Counts 1 to 20 are logged, then 100, 200 and so on; 21 to 99 stay silent.
    if (count <= kDamageLinesInFull || count % kDamageLineEvery == 0) {
        logLine(kLogWarning, std::string("Damaged source (") + where + ", #" +
                                 std::to_string(count) + "): " + text);
    }
}

namespace {

thread_local long demuxerErrors = 0;

// Whether the object that logs is a demuxer's (an input's format context).
bool fromDemuxer(void* context) {
    // An FFmpeg logging context begins with a pointer to its AVClass, which this cast reads.
    const AVClass* cls = context != nullptr ? *static_cast<const AVClass**>(context) : nullptr;
    if (cls == nullptr) {
        return false;
    }
    const AVClassCategory category =
        cls->get_category != nullptr ? cls->get_category(context) : cls->category;
    return category == AV_CLASS_CATEGORY_DEMUXER;
}

// FFmpeg hands over a line in several pieces; each thread gathers its own.
void ffmpegLogLine(void* context, int level, const char* format, va_list args) {
    // Counted before the level filter and the joining of pieces, so an error told in two pieces
    // adds two: compare counts for change, not for a number of faults.
    if (level <= AV_LOG_ERROR && fromDemuxer(context)) {
        ++demuxerErrors;
    }
    if (level > AV_LOG_WARNING) {
        return;
    }
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    av_log_format_line2(context, level, format, args, piece, sizeof piece, &printPrefix);
    pending += piece;
    if (pending.empty() || pending.back() != '\n') {
        return;
    }
    pending.pop_back();
    logLine(level <= AV_LOG_ERROR ? kLogError : kLogWarning, "FFmpeg: " + pending);
    pending.clear();
}

}  // namespace

void routeFfmpegLog() {
    av_log_set_callback(ffmpegLogLine);
}

long demuxerErrorsOfThisThread() {
    return demuxerErrors;
}

}  // namespace kovrane
