#include "MediaInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "BaseException.h"
#include "DiscFileInput.h"
#include "EngineError.h"
#include "FFmpegError.h"
#include "FileUrl.h"

namespace stelvor {
namespace {

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

[[noreturn]] void throwSystemError(const std::string& path, int error) {
    TARVO_THROW(ERR_SYSTEM_CALL, ("Cannot open " + quoted(path) + ": " + std::strerror(error) +
                                  " (errno " + std::to_string(error) + ")")
                                     .c_str());
}

// Checks what the system can tell before FFmpeg is asked: it would report a
// missing file, a folder or an empty file only as some generic failure.
void checkReadableFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throwSystemError(path, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        TARVO_THROW(ERR_BAD_PARAM, (quoted(path) + " is a folder, not a media file").c_str());
    }
    // Never waits, even for a pipe put at the name since it was looked at.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throwSystemError(path, errno);
    }
    ::close(fd);
    if (S_ISREG(info.st_mode) && info.st_size == 0) {
        TARVO_THROW(ERR_BAD_FORMAT, (quoted(path) + " is empty (0 bytes)").c_str());
    }
}

// Whether the demuxer of format, opening the file at url, reaches the end
// of its data before its header is read (a file cut short in its first
// bytes); *size is then the file's size.
bool endsInsideHeader(const std::string& url, const AVInputFormat* format, int64_t* size) {
    AVIOContext* io = nullptr;
    if (avio_open(&io, url.c_str(), AVIO_FLAG_READ) < 0) {
        return false;
    }
    AVFormatContext* raw = avformat_alloc_context();
    bool ended = false;
    if (raw != nullptr) {
        raw->pb = io;
        raw->flags |= AVFMT_FLAG_CUSTOM_IO;
        // On failure avformat_open_input frees the context, not io.
        if (avformat_open_input(&raw, url.c_str(), format, nullptr) < 0) {
            // Every byte of the file was taken in (a demuxer whose header
            // element runs past the end stops short of it, unflagged).
            ended = avio_feof(io) != 0 || io->pos >= avio_size(io);
        } else {
            avformat_close_input(&raw);
        }
    }
    *size = avio_size(io);
    avio_closep(&io);
    return ended;
}

// Why libavformat refused the file: probes its content again to tell a file
// of no known format from a damaged file of a known one.
[[noreturn]] void throwOpenFailure(const std::string& path, int error) {
    if (error == AVERROR(EACCES) || error == AVERROR(ENOENT)) {
        throwSystemError(path, AVUNERROR(error));
    }
    AVIOContext* io = nullptr;
    const AVInputFormat* format = nullptr;
    int score = -1;
    const std::string url = enginecommon::FileUrl(path);
    if (avio_open(&io, url.c_str(), AVIO_FLAG_READ) >= 0) {
        score = av_probe_input_buffer2(io, &format, url.c_str(), nullptr, 0, 0);
        avio_closep(&io);
    }
    const std::string reason = ffmpegErrorText(error);
    if (format == nullptr || score < AVPROBE_SCORE_RETRY) {
        TARVO_THROW(
            ERR_BAD_FORMAT,
            (quoted(path) + " is not a media file that can be read (" + reason + ")").c_str());
    }
    std::string text = quoted(path) + " looks like " +
                       (format->long_name ? format->long_name : format->name) +
                       " but cannot be read (" + reason + ")";
    int64_t size = 0;
    if (std::strncmp(format->name, "mov", 3) == 0 && error == AVERROR_INVALIDDATA) {
        text += ": its index (moov atom) is missing, the file is probably incomplete";
    } else if (endsInsideHeader(url, format, &size)) {
        text += ": it ends after " + std::to_string(size) +
                " bytes, inside its header; the file is probably incomplete";
    }
    TARVO_THROW(ERR_BAD_FORMAT, text.c_str());
}

}  // namespace

enginecommon::InputFormatPtr openMediaInput(const std::string& path) {
    enginecommon::InputFormatPtr input;
    try {
        enginebluray::refuseProtectedDiscFile(path);
        input = enginebluray::openImageMember(path);
    } catch (const enginecommon::EngineError& e) {
        TARVO_THROW(e.code(), e.what());
    }
    if (!input) {
        checkReadableFile(path);
        AVFormatContext* raw = nullptr;
        const int opened =
            avformat_open_input(&raw, enginecommon::FileUrl(path).c_str(), nullptr, nullptr);
        if (opened < 0) {
            throwOpenFailure(path, opened);
        }
        input.reset(raw);
    }
    const int found = avformat_find_stream_info(input.get(), nullptr);
    if (found < 0) {
        TARVO_THROW(ERR_BAD_FORMAT, ("Cannot read the streams of " + quoted(path) + " (" +
                                     ffmpegErrorText(found) + ")")
                                        .c_str());
    }
    return input;
}

}  // namespace stelvor
