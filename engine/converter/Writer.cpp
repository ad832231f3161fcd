#include "Writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ConvertFailure.h"
#include "FileUrl.h"
#include "sysutils_language.h"

namespace kovrane {

namespace {

bool isMovFamily(const AVOutputFormat* format) {
    static const char* const names[] = {"mp4", "mov", "ipod", "3gp", "3g2", "psp", "f4v", "ismv"};
    for (const char* name : names) {
        if (std::strcmp(format->name, name) == 0) {
            return true;
        }
    }
    return false;
}

// The languages QuickTime's language list spells by their bibliographic
// ISO 639-2 codes; it spells the others it knows by their terminology codes.
// The muxer leaves a language out (undetermined) under any other spelling.
const char* const kQuickTimeBibliographic[][2] = {
    {"deu", "ger"}, {"nld", "dut"}, {"ell", "gre"}, {"isl", "ice"}, {"zho", "chi"},
    {"fas", "per"}, {"sqi", "alb"}, {"hye", "arm"}, {"eus", "baq"}, {"mya", "bur"},
    {"kat", "geo"}, {"mkd", "mac"}, {"msa", "may"}, {"bod", "tib"}, {"cym", "wel"}};

// The spelling of a stream's language code that the container keeps.
std::string containerLanguage(const AVOutputFormat* format, const std::string& code) {
    if (std::strcmp(format->name, "mov") != 0) {
        return code;  // ISO media and the others keep any three letters
    }
    const std::string terminology = TarvoBased::language_code3(code);
    if (terminology.empty()) {
        return code;
    }
    for (const auto& pair : kQuickTimeBibliographic) {
        if (terminology == pair[0]) {
            return pair[1];
        }
    }
    return terminology;
}

// Whether path names a transport stream of a disc (".m2ts", ".mts").
bool isDiscTransportName(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) {
        return false;
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == "m2ts" || extension == "mts";
}

}  // namespace

const AVOutputFormat* Writer::findFormat(const std::string& name, const std::string& finalPath) {
    const AVOutputFormat* format = name.empty()
                                       ? av_guess_format(nullptr, finalPath.c_str(), nullptr)
                                       : av_guess_format(name.c_str(), nullptr, nullptr);
    if (!format) {
        throw StageError(FailureKind::BadJob,
                         name.empty() ? "No container format is known for \"" + finalPath + "\""
                                      : "The container format \"" + name + "\" is not known");
    }
    return format;
}

bool Writer::wantsGlobalHeader(const AVOutputFormat* format) {
    return format->flags & AVFMT_GLOBALHEADER;
}

bool Writer::canHold(const AVOutputFormat* format, AVCodecID id) {
    // A muxer's own codecs it always holds (the MP3 muxer's query answers
    // for the pictures of its tags alone, not for its sound).
    if (id == format->video_codec || id == format->audio_codec || id == format->subtitle_codec) {
        return true;
    }
    const int answer = avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL);
    if (answer != 0) {
        // A codec tag, or no answer at all (a muxer without a codec list,
        // one whose query answers for other codecs): its header check
        // decides.
        return true;
    }
    // Matroska holds any video or sound that has a RIFF codec tag, in a
    // Video for Windows or ACM track, but names it only below the normal
    // compliance.
    const AVCodecTag* const riff[] = {avformat_get_riff_video_tags(),
                                      avformat_get_riff_audio_tags(), nullptr};
    unsigned int tag = 0;
    return avformat_query_codec(format, id, FF_COMPLIANCE_UNOFFICIAL) > 0 &&
           av_codec_get_tag2(riff, id, &tag) != 0;
}

bool Writer::carriesTurn(const AVOutputFormat* format) {
    return isMovFamily(format);
}

Writer::Writer(int fd, const std::string& path, const std::string& finalPath,
               const AVOutputFormat* format)
    : fd_(fd), path_(path), finalPath_(finalPath) {
    AVFormatContext* raw = nullptr;
    // The muxer keeps the name: MP4's index move re-opens the file by it,
    // which DescriptorOutput sends to the descriptor.
    const int err =
        avformat_alloc_output_context2(&raw, format, nullptr, enginecommon::FileUrl(path).c_str());
    if (err < 0 || !raw) {
        throw StageError(FailureKind::OutputError,
                         "Cannot set up the muxer for \"" + finalPath + "\": " + avErrorText(err));
    }
    ctx_.reset(raw);
}

Writer::~Writer() = default;

void Writer::open(const std::vector<OutputStreamParams>& streams) {
    for (const OutputStreamParams& params : streams) {
        AVStream* st = avformat_new_stream(ctx_.get(), nullptr);
        if (!st) {
            throw StageError(FailureKind::OutputError, "Out of memory for an output stream");
        }
        int err = avcodec_parameters_copy(st->codecpar, params.codecpar);
        if (err < 0) {
            throw StageError(FailureKind::OutputError,
                             "Cannot copy stream parameters: " + avErrorText(err));
        }
        // A stream copied from another container keeps its codec tag where
        // the target container names the codec by that tag too, or has no
        // tag of its own for it (as the ffmpeg command line's copy does:
        // an AVI's H.264 tagged "avc1" stays so, where the muxer's own tag
        // "H264" would ask for start codes its packets lack); else the
        // target container picks its own.
        const AVCodecTag* const* tags = ctx_->oformat->codec_tag;
        unsigned int ownTag = 0;
        if (tags != nullptr &&
            av_codec_get_id(tags, st->codecpar->codec_tag) != st->codecpar->codec_id &&
            av_codec_get_tag2(tags, st->codecpar->codec_id, &ownTag)) {
            st->codecpar->codec_tag = 0;
        }
        // A source's block size of MP3, AAC or AC-3 sound (an AVI's,
        // where its frames vary in size) is no fixed sample size: an AVI
        // muxer would count the track's length in bytes over it instead of
        // in frames, and its reader would take the frames for blocks.
        AVCodecParameters* par = st->codecpar;
        if (par->codec_id == AV_CODEC_ID_MP3 || par->codec_id == AV_CODEC_ID_AAC ||
            par->codec_id == AV_CODEC_ID_AC3) {
            par->block_align = 0;
        }
        st->time_base = params.timeBase;
        // Matroska writes the pixels' shape from the stream's own value.
        st->sample_aspect_ratio = st->codecpar->sample_aspect_ratio;
        if (!params.displayMatrix.empty()) {
            uint8_t* matrix = av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX,
                                                      params.displayMatrix.size());
            if (!matrix) {
                throw StageError(FailureKind::OutputError, "Out of memory for an output stream");
            }
            std::memcpy(matrix, params.displayMatrix.data(), params.displayMatrix.size());
        }
        if (!params.language.empty()) {
            av_dict_set(&st->metadata, "language",
                        containerLanguage(ctx_->oformat, params.language).c_str(), 0);
        }
    }
    if (!(ctx_->oformat->flags & AVFMT_NOFILE)) {
        try {
            io_ = std::make_unique<DescriptorOutput>(ctx_.get(), fd_);
        } catch (const std::system_error& e) {
            throw outputError(AVERROR(e.code().value()), "creating", finalPath_);
        }
    }
    enginecommon::Dictionary options;
    if (isMovFamily(ctx_->oformat)) {
        options.set("movflags", "+faststart");
    }
    // The muxer would choose a disc's 192-byte packets from the name, but it
    // writes under a hidden partial name: a ".m2ts" output asks for them, or
    // its LPCM sound would not be read back as sound.
    if (std::strcmp(ctx_->oformat->name, "mpegts") == 0 && isDiscTransportName(finalPath_)) {
        options.set("mpegts_m2ts_mode", "1");
    }
    const int err = avformat_write_header(ctx_.get(), options.address());
    if (err < 0) {
        if (ctx_->pb && ctx_->pb->error < 0) {
            throw outputError(ctx_->pb->error, "writing the header of", finalPath_);
        }
        throw StageError(FailureKind::BadJob, "The container of \"" + finalPath_ +
                                                  "\" refuses these streams: " + avErrorText(err));
    }
    lastDts_.assign(ctx_->nb_streams, AV_NOPTS_VALUE);
    headerWritten_ = true;
}

void Writer::write(int stream, AVPacket* packet) {
    AVStream* st = ctx_->streams[stream];
    packet->stream_index = stream;
    av_packet_rescale_ts(packet, packet->time_base, st->time_base);
    packet->time_base = st->time_base;
    keepDtsRising(stream, packet);
    const int err = av_interleaved_write_frame(ctx_.get(), packet);
    if (err < 0) {
        if (ctx_->pb && ctx_->pb->error < 0) {
            throw outputError(ctx_->pb->error, "writing", finalPath_);
        }
        if (err == AVERROR_INVALIDDATA) {
            throw refusedData(stream, err);
        }
        throw outputError(err, "writing", finalPath_);
    }
}

// The muxer (or the bit stream filter it puts before itself) refuses what a
// packet holds: a copied packet of damaged source data, which no decoder saw.
StageError Writer::refusedData(int stream, int averror) const {
    const AVCodecParameters* par = ctx_->streams[stream]->codecpar;
    const char* type = av_get_media_type_string(par->codec_type);
    return StageError(FailureKind::OutputError,
                      std::string("Cannot write the source's ") + avcodec_get_name(par->codec_id) +
                          " " + (type != nullptr ? type : "stream") + " packet there into \"" +
                          finalPath_ + "\": the container refuses its data (" +
                          avErrorText(averror) + ")",
                      true);
}

void Writer::keepDtsRising(int stream, AVPacket* packet) {
    if (packet->dts == AV_NOPTS_VALUE || (ctx_->oformat->flags & AVFMT_NOTIMESTAMPS)) {
        return;
    }
    int64_t& last = lastDts_[stream];
    if (last != AV_NOPTS_VALUE) {
        const int64_t least = last + ((ctx_->oformat->flags & AVFMT_TS_NONSTRICT) ? 0 : 1);
        if (packet->dts < least) {
            if (packet->pts != AV_NOPTS_VALUE && packet->pts >= packet->dts) {
                packet->pts = std::max(packet->pts, least);
            }
            packet->dts = least;
        }
    }
    last = packet->dts;
}

void Writer::finish() {
    int err = av_write_trailer(ctx_.get());
    if (err < 0) {
        throw outputError(ctx_->pb && ctx_->pb->error < 0 ? ctx_->pb->error : err, "finishing",
                          finalPath_);
    }
    if (ctx_->pb) {
        avio_flush(ctx_->pb);
        if (ctx_->pb->error < 0) {
            throw outputError(ctx_->pb->error, "finishing", finalPath_);
        }
        err = io_->close();
        if (err < 0) {
            throw outputError(err, "closing", finalPath_);
        }
        // Delayed allocation may report a full disk only now.
        struct stat info;
        if (::fsync(fd_) != 0 || ::fstat(fd_, &info) != 0) {
            throw outputError(AVERROR(errno), "saving", finalPath_);
        }
        finalBytes_ = info.st_size;
    }
}

int64_t Writer::bytes() const {
    if (finalBytes_ >= 0) {
        return finalBytes_;
    }
    return ctx_->pb ? avio_tell(ctx_->pb) : 0;
}

}  // namespace kovrane
