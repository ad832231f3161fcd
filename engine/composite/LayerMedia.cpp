/*
 * Decodes the video stream of one file and keeps two pictures: the one shown and the next one,
 * which waits until its time is due. The constructor checks the file, opens the decoder and
 * decodes the first picture, so there is always one to show. pictureAt steps forward through
 * decodeNext or jumps with seekTo, and timeOf gives the decoded pictures their times in ms. Since
 * timeOf also moves the guessed time on, it has to be called once per decoded picture, in decoding
 * order.
 */
#include "LayerMedia.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavutil/avutil.h>
}

#include "EngineError.h"
#include "SourceKind.h"
#include "TarvoErrors.h"

namespace enginecomposite {

namespace {

// A jump ahead of more than this seeks instead of decoding up to it.
constexpr int64_t kSeekAheadMs = 5000;

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string avText(int err) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(err, text, sizeof text);
    return text;
}

// Never returns, so the callers need no return or else after it.
[[noreturn]] void notAPicture(const std::string& path, const std::string& why) {
    throw enginecommon::EngineError(
        ERR_BAD_FORMAT, "The watermark file " + quoted(path) +
                            " is not a picture or video file that can be read (" + why + ")");
}

void checkFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Saved at once, because building the message may itself change errno.
        const int error = errno;
        throw enginecommon::EngineError(ERR_SYSTEM_CALL, "Cannot open the watermark file " +
                                                             quoted(path) + ": " +
                                                             std::strerror(error));
    }
    if (S_ISDIR(info.st_mode)) {
        throw enginecommon::EngineError(
            ERR_BAD_PARAM, "The watermark file " + quoted(path) + " is a folder, not a picture");
    }
    // Only for a regular file does a size of 0 mean that there is nothing to read.
    if (S_ISREG(info.st_mode) && info.st_size == 0) {
        notAPicture(path, "it is empty");
    }
}

// Codecs that turn any text file into pictures of its characters: a text
// file is no watermark picture.
bool isTextArt(AVCodecID id) {
    return id == AV_CODEC_ID_ANSI || id == AV_CODEC_ID_BINTEXT || id == AV_CODEC_ID_XBIN ||
           id == AV_CODEC_ID_IDF;
}

}  // namespace

// A throw from here skips the destructor, so what was opened has to be in a member handle by then.
LayerMedia::LayerMedia(const std::string& path) : path_(path) {
    enginecommon::refuseSpecialFile(path);
    checkFile(path);
    AVFormatContext* raw = nullptr;
    int err = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (err < 0) {
        // stat succeeds without the right to read the file, so a missing permission shows up only
        // here; it is reported as a system error, not as a bad format.
        if (err == AVERROR(EACCES) || err == AVERROR(ENOENT)) {
            throw enginecommon::EngineError(
                ERR_SYSTEM_CALL, "Cannot open the watermark file " + quoted(path) + ": " + avText(err));
        }
        notAPicture(path, avText(err));
    }
    // Taken over straight after opening, so that the throws below release it. On failure
    // avformat_open_input leaves nothing to free.
    input_.reset(raw);
    err = avformat_find_stream_info(input_.get(), nullptr);
    if (err < 0) {
        notAPicture(path, avText(err));
    }
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream_ < 0 || codec == nullptr) {
        notAPicture(path, stream_ == AVERROR_DECODER_NOT_FOUND ? "no decoder for its pictures"
                                                               : "it holds no picture");
    }
    const AVStream* st = input_->streams[stream_];
    if (isTextArt(st->codecpar->codec_id)) {
        notAPicture(path, "it is text");
    }
    // Lets the demuxer drop the packets of sound and other streams early; decodeNext still checks
    // the stream of each packet it gets.
    for (unsigned i = 0; i < input_->nb_streams; ++i) {
        if (static_cast<int>(i) != stream_) {
            input_->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_) {
        throw std::bad_alloc();
    }
    err = avcodec_parameters_to_context(decoder_.get(), st->codecpar);
    if (err >= 0) {
        decoder_->thread_count = 1;
        decoder_->pkt_timebase = st->time_base;
        err = avcodec_open2(decoder_.get(), codec, nullptr);
    }
    // Catches a failure of either step above, as avcodec_open2 runs only when the parameters were
    // taken over.
    if (err < 0) {
        notAPicture(path, "its pictures cannot be decoded: " + avText(err));
    }
    // From here on current_ is never null: it is replaced only by another decoded picture, which
    // lets pictureAt return it unchecked.
    current_ = decodeNext();
    if (!current_ || current_->width <= 0 || current_->height <= 0) {
        notAPicture(path, "no picture could be decoded");
    }
    currentMs_ = timeOf(*current_);
    firstMs_ = currentMs_;
    width_ = current_->width;
    height_ = current_->height;
    ++version_;
}

LayerMedia::~LayerMedia() = default;

// Counts from the stream's start: with a time base of 1/90000 and a start of 9000, the stamp 99000
// gives 90000 ticks, or 1000 ms.
int64_t LayerMedia::timeOf(const AVFrame& frame) {
    const AVStream* st = input_->streams[stream_];
    int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
        // Pictures without times follow each other at the stream's rate.
        const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : AVRational{25, 1};
        // At 25 pictures a second, pictures without stamps get 0, 40, 80 and so on.
        const int64_t ms = guessMs_;
        guessMs_ += av_rescale_q(1, av_inv_q(rate), AVRational{1, 1000});
        return ms;
    }
    if (st->start_time != AV_NOPTS_VALUE) {
        pts -= st->start_time;
    }
    const int64_t ms = av_rescale_q(pts, st->time_base, AVRational{1, 1000});
    // Keeps times rising when a picture without a stamp follows one that has it.
    guessMs_ = ms + 1;
    return ms;
}

// Feeds packets until the decoder gives a picture; null means that no more will come before a
// seek.
enginecommon::FramePtr LayerMedia::decodeNext() {
    enginecommon::FramePtr frame = enginecommon::makeFrame();
    enginecommon::PacketPtr packet = enginecommon::makePacket();
    for (;;) {
        const int received = avcodec_receive_frame(decoder_.get(), frame.get());
        if (received >= 0) {
            ++decoded_;
            return frame;
        }
        if (received == AVERROR_EOF) {
            return nullptr;
        }
        if (received != AVERROR(EAGAIN)) {
            // A damaged picture: the decoder goes on with the next packet.
            continue;
        }
        // A draining decoder takes no more packets, so asking for one here means the end.
        if (draining_) {
            return nullptr;
        }
        int read = av_read_frame(input_.get(), packet.get());
        while (read >= 0 && packet->stream_index != stream_) {
            av_packet_unref(packet.get());
            read = av_read_frame(input_.get(), packet.get());
        }
        // Any read error ends the input, not just the end of the file. The empty packet makes the
        // decoder give out the pictures it still holds back.
        if (read < 0) {
            draining_ = true;
            avcodec_send_packet(decoder_.get(), nullptr);
            continue;
        }
        // A packet the decoder refuses is left out; the next may decode.
        avcodec_send_packet(decoder_.get(), packet.get());
        // The decoder holds its own reference to the data, so the packet can be emptied for the
        // next read.
        av_packet_unref(packet.get());
    }
}

void LayerMedia::seekTo(int64_t timeMs) {
    const AVStream* st = input_->streams[stream_];
    // The reverse of timeOf: 1000 ms becomes 90000 ticks, and with a start of 9000 the target is
    // 99000.
    int64_t target = av_rescale_q(std::max<int64_t>(timeMs, 0), AVRational{1, 1000}, st->time_base);
    if (st->start_time != AV_NOPTS_VALUE) {
        target += st->start_time;
    }
    // Lands at or before the target, as decoding has to begin at a key picture; pictureAt then
    // steps up to the asked time. If that fails, the file's beginning is tried.
    if (av_seek_frame(input_.get(), stream_, target, AVSEEK_FLAG_BACKWARD) < 0) {
        av_seek_frame(input_.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
    }
    // Drops pictures held from the old position and ends draining; without it the decoder would
    // refuse new packets after the file's end.
    avcodec_flush_buffers(decoder_.get());
    // The count restarts below, so a single picture decoded after a seek may just be the last of a
    // video; pictureAt therefore no longer takes the file for a still.
    seeked_ = true;
    next_.reset();
    ended_ = false;
    draining_ = false;
    decoded_ = 0;
    guessMs_ = 0;
    // The first picture after the seek is shown until a later one is due.
    enginecommon::FramePtr first = decodeNext();
    if (first) {
        currentMs_ = timeOf(*first);
        current_ = std::move(first);
        ++version_;
    } else {
        // The picture shown before the seek stays, with its time.
        ended_ = true;
    }
}

void LayerMedia::seek(int64_t timeMs) {
    if (!still_) {
        seekTo(timeMs);
    }
}

// With pictures at 0, 40 and 80, asking for 50 makes the one at 40 current and leaves the one at
// 80 waiting in next_. The result holds until the next pictureAt or seek.
const AVFrame& LayerMedia::pictureAt(int64_t timeMs) {
    if (still_) {
        return *current_;
    }
    // Before the file's first picture that picture shows; past the file's
    // end its last one stays: neither needs a seek.
    const bool back = timeMs < currentMs_ && currentMs_ > firstMs_;
    // From 1000, a time of 6000 is still reached by decoding and 6001 seeks. Once the file has
    // ended there is nothing ahead, and without that test a layer resting on its last picture
    // would seek on each call.
    const bool farAhead = !ended_ && timeMs > currentMs_ + kSeekAheadMs;
    if (back || farAhead) {
        seekTo(timeMs);
    }
    while (!ended_) {
        // A picture left over from an earlier call is used first, so none is decoded or timed
        // twice.
        if (!next_) {
            next_ = decodeNext();
            if (!next_) {
                ended_ = true;
                // A file of one picture never needs decoding again.
                still_ = !seeked_ && decoded_ == 1;
                break;
            }
            nextMs_ = timeOf(*next_);
        }
        if (nextMs_ > timeMs) {
            break;
        }
        current_ = std::move(next_);
        currentMs_ = nextMs_;
        ++version_;
    }
    return *current_;
}

}  // namespace enginecomposite
