#include "OutputVerifier.h"

#include <algorithm>
#include <cmath>

#include "AvHandles.h"
#include "ConvertFailure.h"
#include "FileUrl.h"
#include "StreamTime.h"
#include "StreamLengths.h"

namespace kovrane {

namespace {

// The lengths of a file that declares none (raw elementary streams such as
// .ac3, .aac, .mp2, .dts, .h264 carry no duration): measured from its
// packets, per stream from the first timestamp to the end of the last
// packet, or the sum of the packets' durations where they carry no
// timestamps.
struct Measured {
    double longest = 0;
    std::vector<double> streams;
};

// streamsFound: avformat_find_stream_info ran already (once is all
// libavformat allows).
Measured measurePackets(AVFormatContext* ctx, const std::string& path, bool streamsFound) {
    const int err = streamsFound ? 0 : avformat_find_stream_info(ctx, nullptr);
    if (err < 0) {
        throw StageError(FailureKind::VerifyFailed,
                         "The output \"" + path + "\" has unreadable streams: " + avErrorText(err));
    }
    const unsigned count = ctx->nb_streams;
    std::vector<int64_t> first(count, AV_NOPTS_VALUE), end(count, AV_NOPTS_VALUE), sum(count, 0);
    enginecommon::PacketPtr packet = enginecommon::makePacket();
    while (av_read_frame(ctx, packet.get()) >= 0) {
        const unsigned i = static_cast<unsigned>(packet->stream_index);
        if (i < count) {
            const int64_t duration = std::max<int64_t>(packet->duration, 0);
            const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            sum[i] += duration;
            if (time != AV_NOPTS_VALUE) {
                first[i] = first[i] == AV_NOPTS_VALUE ? time : std::min(first[i], time);
                end[i] =
                    end[i] == AV_NOPTS_VALUE ? time + duration : std::max(end[i], time + duration);
            }
        }
        av_packet_unref(packet.get());
    }
    Measured m;
    for (unsigned i = 0; i < count; ++i) {
        const AVRational tb = ctx->streams[i]->time_base;
        const int64_t ticks =
            first[i] != AV_NOPTS_VALUE ? std::max(end[i] - first[i], sum[i]) : sum[i];
        m.streams.push_back(ticks * av_q2d(tb));
        m.longest = std::max(m.longest, m.streams.back());
    }
    return m;
}

std::string typeName(const AVStream* st) {
    const char* type = av_get_media_type_string(st->codecpar->codec_type);
    return type ? type : "unknown";
}

// The file's index of each stream expected, in the order expected. A
// container with a header keeps the order the streams were written in;
// a headerless one (MPEG program streams, FLV) makes them in the order its
// packets come, so a sound that begins before the pictures comes first:
// there the n-th stream of a kind is the n-th expected of that kind.
// headerless: the container said so on opening (FLV takes the word back
// once it has found the streams its header announced).
std::vector<int> fileOrder(const AVFormatContext* ctx, const std::vector<std::string>& streams,
                           bool headerless) {
    std::vector<int> order(streams.size());
    for (std::size_t i = 0; i < streams.size(); ++i) {
        order[i] = static_cast<int>(i);
        if (!headerless) {
            continue;
        }
        long before = std::count(streams.begin(), streams.begin() + i, streams[i]);
        for (unsigned k = 0; k < ctx->nb_streams; ++k) {
            if (typeName(ctx->streams[k]) == streams[i] && before-- == 0) {
                order[i] = static_cast<int>(k);
                break;
            }
        }
    }
    return order;
}

// The file's index of each expected stream (-1 where the file lacks one
// it was given no packet of: VerifyExpectation::fileStreams), the file
// being the `file`-th of the paths. Throws naming the file when it holds
// other streams than those, or of other kinds.
std::vector<int> streamsOfFile(const AVFormatContext* ctx, const std::string& path,
                               const VerifyExpectation& expected, std::size_t file,
                               bool headerless) {
    const std::vector<std::string>& all = expected.streams;
    std::vector<std::size_t> held;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool given = ctx->nb_streams == all.size() || file >= expected.fileStreams.size() ||
                           i >= expected.fileStreams[file].size() ||
                           expected.fileStreams[file][i];
        if (given) {
            held.push_back(i);
        }
    }
    if (ctx->nb_streams != held.size()) {
        throw StageError(FailureKind::VerifyFailed,
                         "The output \"" + path + "\" holds " + std::to_string(ctx->nb_streams) +
                             " streams instead of " + std::to_string(held.size()));
    }
    std::vector<std::string> kinds;
    for (std::size_t i : held) {
        kinds.push_back(all[i]);
    }
    const std::vector<int> inFile = fileOrder(ctx, kinds, headerless);
    std::vector<int> order(all.size(), -1);
    for (std::size_t k = 0; k < held.size(); ++k) {
        const std::string actual = typeName(ctx->streams[inFile[k]]);
        if (actual != kinds[k]) {
            throw StageError(FailureKind::VerifyFailed,
                             "Stream #" + std::to_string(held[k]) + " of \"" + path + "\" is " +
                                 actual + " instead of " + kinds[k]);
        }
        order[held[k]] = inFile[k];
    }
    return order;
}

// The `file`-th file of the paths opened again to read its packets: in
// *order the file's index of each expected stream (-1 where it lacks it).
enginecommon::InputFormatPtr readBack(const std::string& path, const VerifyExpectation& expected,
                                      std::size_t file, std::vector<int>* order) {
    AVFormatContext* raw = nullptr;
    int err = avformat_open_input(&raw, enginecommon::FileUrl(path).c_str(), nullptr, nullptr);
    if (err < 0) {
        throw StageError(FailureKind::VerifyFailed,
                         "The output \"" + path + "\" cannot be read back: " + avErrorText(err));
    }
    enginecommon::InputFormatPtr ctx(raw);
    // Headerless containers (MPEG program streams, FLV) make their streams
    // as their packets come, in the order verifyOutputs saw them.
    const bool headerless = ctx->ctx_flags & AVFMTCTX_NOHEADER;
    if (headerless && (err = avformat_find_stream_info(ctx.get(), nullptr)) < 0) {
        throw StageError(FailureKind::VerifyFailed,
                         "The output \"" + path + "\" has unreadable streams: " + avErrorText(err));
    }
    *order = streamsOfFile(ctx.get(), path, expected, file, headerless);
    return ctx;
}

// Packets (pictures, sound frames) of each expected stream `wanted` marks,
// summed over the files (0 for the others): the container's count where it
// keeps one, else the packets of every stream still to count read in one
// pass over each file. Opens no file when none is wanted.
std::vector<long> countPackets(const std::vector<std::string>& paths,
                               const VerifyExpectation& expected,
                               const std::vector<bool>& wanted) {
    const std::vector<std::string>& streams = expected.streams;
    std::vector<long> held(streams.size(), 0);
    if (std::find(wanted.begin(), wanted.end(), true) == wanted.end()) {
        return held;
    }
    for (std::size_t file = 0; file < paths.size(); ++file) {
        std::vector<int> order;
        const enginecommon::InputFormatPtr ctx = readBack(paths[file], expected, file, &order);
        // The expected stream each of the file's streams read is counted for.
        std::vector<int> countedAs(ctx->nb_streams, -1);
        bool read = false;
        for (std::size_t i = 0; i < streams.size(); ++i) {
            const int index = order[i];
            if (!wanted[i] || index < 0) {
                continue;
            }
            if (ctx->streams[index]->nb_frames > 0) {
                held[i] += static_cast<long>(ctx->streams[index]->nb_frames);
            } else {
                countedAs[index] = static_cast<int>(i);
                read = true;
            }
        }
        if (!read) {
            continue;
        }
        for (unsigned k = 0; k < ctx->nb_streams; ++k) {
            ctx->streams[k]->discard = countedAs[k] >= 0 ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        enginecommon::PacketPtr packet = enginecommon::makePacket();
        while (av_read_frame(ctx.get(), packet.get()) >= 0) {
            const unsigned k = static_cast<unsigned>(packet->stream_index);
            if (k < ctx->nb_streams && countedAs[k] >= 0) {
                ++held[countedAs[k]];
            }
            av_packet_unref(packet.get());
        }
    }
    return held;
}

// The pictures the files must hold (0: not checked).
long picturesDue(const VerifyExpectation& expected, double length) {
    if (expected.pictureStream < 0) {
        return 0;
    }
    return expected.pictures > 0 ? expected.pictures : std::lround(length * expected.pictureRate);
}

// Throws when the files hold clearly fewer pictures than the `due` ones.
void checkPictures(const std::vector<long>& counted, const VerifyExpectation& expected, long due,
                   double length) {
    if (due <= 0) {
        return;
    }
    const int picture = expected.pictureStream;
    const long held = picture < static_cast<int>(counted.size()) ? counted[picture] : 0;
    if (held >= leastPictures(due)) {
        return;
    }
    const std::string count =
        "The output holds " + std::to_string(held) + " pictures of the " + std::to_string(due);
    throw StageError(FailureKind::VerifyFailed,
                     expected.pictures > 0
                         ? count + " the source has in the converted range"
                         : count + " its length of " + secondsText(length) + " s needs at " +
                               secondsText(expected.pictureRate) + " per second");
}

// Throws when a stream holds fewer packets than a copy of its range must.
void checkPackets(const std::vector<long>& counted, const VerifyExpectation& expected) {
    for (std::size_t i = 0; i < expected.streamPackets.size() && i < expected.streams.size(); ++i) {
        const long due = expected.streamPackets[i];
        if (due > 0 && counted[i] < due) {
            throw StageError(FailureKind::VerifyFailed,
                             "The " + expected.streams[i] + " of the output holds " +
                                 std::to_string(counted[i]) + " packets of the " +
                                 std::to_string(due) +
                                 " the source has in the range it copies: a copy holds every "
                                 "packet of its range");
        }
    }
}

// Whether a packet of MPEG-1/2 video holds an I or a P picture: the
// coding type in its picture header.
bool isAnchorPicture(const AVPacket& packet) {
    const uint8_t* data = packet.data;
    for (int i = 0; i + 5 < packet.size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0) {
            const int type = (data[i + 5] >> 3) & 7;
            return type == 1 || type == 2;
        }
    }
    return false;
}

// How far apart the first two key frames of the picture stream `stream`
// (in the order expected) of the file are shown: the length of its first
// group of pictures, as far as the pictures shown go (infinity when it
// holds one group; found false without a key frame). In an open group of
// pictures the pictures decoded after the second key frame may be shown
// before it, so decoding times do not tell. A key frame without a
// presentation time (an MPEG program stream leaves it out) is shown, as
// MPEG-1/2 reorders its pictures, when the next I or P picture is decoded;
// one of another codec when it is decoded.
struct FirstGroup {
    bool found = false;
    double length = std::numeric_limits<double>::infinity();
};

FirstGroup firstGroup(const std::string& path, const VerifyExpectation& expected, int stream) {
    FirstGroup group;
    std::vector<int> order;
    const enginecommon::InputFormatPtr ctx = readBack(path, expected, 0, &order);
    const int index = stream < static_cast<int>(order.size()) ? order[stream] : -1;
    if (index < 0) {
        return group;
    }
    const AVStream* st = ctx->streams[index];
    const bool mpeg = st->codecpar->codec_id == AV_CODEC_ID_MPEG1VIDEO ||
                      st->codecpar->codec_id == AV_CODEC_ID_MPEG2VIDEO;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        ctx->streams[i]->discard = static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    // When the first two key frames are shown; whether the last one found
    // waits for the next I or P picture.
    int64_t shown[2] = {AV_NOPTS_VALUE, AV_NOPTS_VALUE};
    int keys = 0;
    bool waiting = false;
    enginecommon::PacketPtr packet = enginecommon::makePacket();
    while ((keys < 2 || waiting) && av_read_frame(ctx.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            if (waiting && isAnchorPicture(*packet)) {
                shown[keys - 1] = packet->dts;
                waiting = false;
            }
            if ((packet->flags & AV_PKT_FLAG_KEY) && keys < 2) {
                waiting = mpeg && packet->pts == AV_NOPTS_VALUE;
                shown[keys++] = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            }
        }
        av_packet_unref(packet.get());
    }
    group.found = keys > 0;
    if (keys == 2 && shown[0] != AV_NOPTS_VALUE && shown[1] != AV_NOPTS_VALUE) {
        group.length = (shown[1] - shown[0]) * av_q2d(st->time_base);
    }
    return group;
}

// Throws when a copy of a range does not begin with the key frame at or
// before the range's start.
void checkCopiedStart(const std::string& path, const VerifyExpectation& expected) {
    if (std::isnan(expected.rangeLead) || expected.pictureStream < 0) {
        return;
    }
    // Times of ranges come in whole milliseconds.
    constexpr double kSlack = 0.002;
    const double lead = expected.rangeLead;
    if (lead < -kSlack) {
        throw StageError(FailureKind::VerifyFailed,
                         "The output \"" + path + "\" begins " + secondsText(-lead) +
                             " s after the start of the range it copies");
    }
    const FirstGroup group = firstGroup(path, expected, expected.pictureStream);
    if (group.found && group.length <= lead + kSlack) {
        throw StageError(FailureKind::VerifyFailed,
                         "The output \"" + path + "\" begins " + secondsText(lead) +
                             " s before the range it copies: its first group of pictures ends " +
                             secondsText(group.length) +
                             " s in, before the range begins (a copy begins with the key frame "
                             "at or before its range)");
    }
}

}  // namespace

long leastPictures(long expected) {
    return expected - 1 - static_cast<long>(expected * 0.03);
}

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
    for (std::size_t file = 0; file < paths.size(); ++file) {
        const std::string& path = paths[file];
        AVFormatContext* raw = nullptr;
        int err = avformat_open_input(&raw, enginecommon::FileUrl(path).c_str(), nullptr, nullptr);
        if (err < 0) {
            throw StageError(
                FailureKind::VerifyFailed,
                "The output \"" + path + "\" cannot be read back: " + avErrorText(err));
        }
        enginecommon::InputFormatPtr ctx(raw);
        const HeaderDurations header = HeaderDurations::of(ctx.get());
        // Containers with a header list every stream and its length there;
        // only headerless ones need packets read to find their streams.
        const bool headerless = ctx->ctx_flags & AVFMTCTX_NOHEADER;
        err = headerless ? avformat_find_stream_info(ctx.get(), nullptr) : 0;
        if (err < 0) {
            throw StageError(
                FailureKind::VerifyFailed,
                "The output \"" + path + "\" has unreadable streams: " + avErrorText(err));
        }
        const std::vector<int> order = streamsOfFile(ctx.get(), path, expected, file, headerless);
        // The output's streams owe what they declare on the grounds the
        // source's are judged by (StreamLengths.h), from the file's start;
        // a file, or a stream judged, that declares nothing is measured. A
        // stream the file lacks adds nothing.
        const StreamLengths lengths = StreamLengths::ofFile(ctx.get(), path, header, true);
        bool measure = !lengths.file().declared();
        for (std::size_t i = 0; i < order.size(); ++i) {
            measure = measure || (order[i] >= 0 && i < expected.streamDurations.size() &&
                                  expected.streamDurations[i] > 0 &&
                                  !lengths.stream(order[i]).declared());
        }
        const Measured measured =
            measure ? measurePackets(ctx.get(), path, headerless) : Measured{};
        total += lengths.file().declared() ? lengths.file().end : measured.longest;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (order[i] < 0) {
                continue;
            }
            const DeclaredLength& own = lengths.stream(order[i]);
            if (!measure) {
                streamKnown[i] = streamKnown[i] && own.declared();
            }
            streamTotals[i] += own.declared() ? own.end : measure ? measured.streams[order[i]] : 0;
        }
    }
    for (std::size_t i = 0; i < expected.streamDurations.size() && i < streamTotals.size(); ++i) {
        const double want = expected.streamDurations[i];
        const double lead = i < expected.streamLeads.size() ? expected.streamLeads[i] : 0.0;
        if (want > 0 && streamKnown[i] &&
            (streamTotals[i] > want + expected.before + expected.tolerance ||
             streamTotals[i] < want - lead - expected.tolerance)) {
            throw StageError(FailureKind::VerifyFailed,
                             "The " + expected.streams[i] + " of the output lasts " +
                                 secondsText(streamTotals[i]) + " s instead of " +
                                 secondsText(want) + " s");
        }
    }
    if (expected.duration > 0 &&
        (total > expected.duration + expected.before + expected.tolerance ||
         total < expected.duration - expected.lead - expected.tolerance)) {
        throw StageError(FailureKind::VerifyFailed, "The output lasts " + secondsText(total) +
                                                        " s instead of " +
                                                        secondsText(expected.duration) + " s");
    }
    const int picture = expected.pictureStream;
    const bool ownLength = picture >= 0 && picture < static_cast<int>(streamTotals.size()) &&
                           streamKnown[picture] && streamTotals[picture] > 0;
    // Pictures made at a rate fill the stream's own length, which a
    // container may round up past the converted range (a last picture's
    // length, its clock's ticks): the range bounds it.
    double pictureLength = ownLength ? streamTotals[picture] : total;
    if (expected.duration > 0) {
        pictureLength = std::min(pictureLength, expected.duration);
    }
    // A picture stream that begins late owes pictures from its own start.
    if (picture >= 0 && picture < static_cast<int>(expected.streamDurations.size()) &&
        picture < static_cast<int>(expected.streamLeads.size()) &&
        expected.streamDurations[picture] > 0) {
        pictureLength = std::min(pictureLength,
                                 expected.streamDurations[picture] - expected.streamLeads[picture]);
    }
    // The packets both checks count, read in one pass over each file.
    const long pictures = picturesDue(expected, pictureLength);
    std::vector<bool> wanted(expected.streams.size(), false);
    if (pictures > 0 && picture < static_cast<int>(wanted.size())) {
        wanted[picture] = true;
    }
    for (std::size_t i = 0; i < expected.streamPackets.size() && i < wanted.size(); ++i) {
        wanted[i] = wanted[i] || expected.streamPackets[i] > 0;
    }
    const std::vector<long> counted = countPackets(paths, expected, wanted);
    checkPictures(counted, expected, pictures, pictureLength);
    checkPackets(counted, expected);
    checkCopiedStart(paths.front(), expected);
    return total;
}

}  // namespace kovrane
