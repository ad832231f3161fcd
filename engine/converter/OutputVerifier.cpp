#include "OutputVerifier.h"

#include <algorithm>
#include <cmath>

#include "AvHandles.h"
#include "ConvertFailure.h"
#include "FileUrl.h"
#include "StreamTime.h"

namespace kovrane {

namespace {

// The longest stream of the file; the container's figure when streams carry
// none.
double fileDuration(AVFormatContext* ctx) {
    double longest = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->duration > 0) {
            longest = std::max(longest, st->duration * av_q2d(st->time_base));
        }
    }
    if (longest <= 0 && ctx->duration > 0) {
        longest = ctx->duration / static_cast<double>(AV_TIME_BASE);
    }
    return longest;
}

}  // namespace

double durationTolerance(double seconds) {
    return std::max(0.5, seconds * 0.02);
}

double verifyOutputs(const std::vector<std::string>& paths, const VerifyExpectation& expected) {
    if (paths.empty()) {
        throw StageError(FailureKind::VerifyFailed, "The task produced no output");
    }
    double total = 0;
    std::vector<double> streamTotals(expected.streams.size(), 0.0);
    std::vector<bool> streamKnown(expected.streams.size(), true);
    for (const std::string& path : paths) {
        AVFormatContext* raw = nullptr;
        int err = avformat_open_input(&raw, enginecommon::FileUrl(path).c_str(), nullptr, nullptr);
        if (err < 0) {
            throw StageError(
                FailureKind::VerifyFailed,
                "The output \"" + path + "\" cannot be read back: " + avErrorText(err));
        }
        enginecommon::InputFormatPtr ctx(raw);
        // Containers with a header list every stream and its length there;
        // only headerless ones need packets read to find their streams.
        err = (ctx->ctx_flags & AVFMTCTX_NOHEADER) ? avformat_find_stream_info(ctx.get(), nullptr)
                                                   : 0;
        if (err < 0) {
            throw StageError(
                FailureKind::VerifyFailed,
                "The output \"" + path + "\" has unreadable streams: " + avErrorText(err));
        }
        if (ctx->nb_streams != expected.streams.size()) {
            throw StageError(FailureKind::VerifyFailed,
                             "The output \"" + path + "\" holds " +
                                 std::to_string(ctx->nb_streams) + " streams instead of " +
                                 std::to_string(expected.streams.size()));
        }
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const char* type = av_get_media_type_string(ctx->streams[i]->codecpar->codec_type);
            const std::string actual = type ? type : "unknown";
            if (actual != expected.streams[i]) {
                throw StageError(FailureKind::VerifyFailed,
                                 "Stream #" + std::to_string(i) + " of \"" + path + "\" is " +
                                     actual + " instead of " + expected.streams[i]);
            }
        }
        total += fileDuration(ctx.get());
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream* st = ctx->streams[i];
            if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) {
                streamTotals[i] += st->duration * av_q2d(st->time_base);
            } else {
                streamKnown[i] = false;
            }
        }
    }
    for (std::size_t i = 0; i < expected.streamDurations.size() && i < streamTotals.size(); ++i) {
        const double want = expected.streamDurations[i];
        if (want > 0 && streamKnown[i] && std::fabs(streamTotals[i] - want) > expected.tolerance) {
            throw StageError(FailureKind::VerifyFailed,
                             "The " + expected.streams[i] + " of the output lasts " +
                                 secondsText(streamTotals[i]) + " s instead of " +
                                 secondsText(want) + " s");
        }
    }
    if (expected.duration > 0 && std::fabs(total - expected.duration) > expected.tolerance) {
        throw StageError(FailureKind::VerifyFailed, "The output lasts " + secondsText(total) +
                                                        " s instead of " +
                                                        secondsText(expected.duration) + " s");
    }
    return total;
}

}  // namespace kovrane
