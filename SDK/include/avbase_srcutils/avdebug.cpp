/*
 * Writes frames from memory to picture and sound files, and makes test frames from arithmetic or
 * from an image. A dump takes the converter's lock, gets a 32-bit view of the frame through
 * asRgb32 and rgbPicture, and finishes its file before the lock ends, because that view can point
 * into the converter's own result. The WAV writer is first open without a header, then gets one
 * from its first frame, and on Close goes back to fill in the sizes. The two sources each refill
 * one buffer and return the same frame object, so a caller must be done with it before asking for
 * the next.
 */
#include "avdebug.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "AVBased/image.h"
#include "BaseException.h"

namespace AVBased {

namespace {

constexpr int BMP_FILE_HEADER_SIZE = 14;
constexpr int BMP_INFO_SIZE = 40;
// The information block is followed by four zero bytes before the pixels.
constexpr int BMP_DATA_OFFSET = BMP_FILE_HEADER_SIZE + BMP_INFO_SIZE + 4;
// The header is 44 bytes long and ends with the four-byte data size; the samples follow directly.
constexpr long WAV_DATA_SIZE_POSITION = 40;
constexpr int TONE_RATE = 44100;
constexpr int TONE_CHANNELS = 2;
// Two bytes per 16-bit sample: 44100 * 2 * 2 = 176400 bytes for one second.
constexpr int TONE_BYTES = TONE_RATE * TONE_CHANNELS * 2;
constexpr int64_t TONE_STEP = 10000000;  // one second in 100 ns units

// The process's converter to 32-bit RGB for the dumps, made on first use.
// Its result stays valid only until its next use, so callers hold the lock
// for as long as they read it.
struct DumpConverter {
    std::mutex lock;
    IImageConverter* converter = nullptr;  // kept for the process
};

// The local static is built once even when two threads make their first dump together; the lock
// inside it then guards the creation and use of the converter.
DumpConverter& dumpConverter() {
    static DumpConverter instance;
    return instance;
}

// frame itself when it is 32-bit RGB, else its conversion. The caller holds
// the converter's lock.
IRawVideoFrame* asRgb32(IRawVideoFrame* frame) {
    if (frame->GetPixelFormat() == PIXEL_FORMAT_RGB32) {
        return frame;
    }
    DumpConverter& shared = dumpConverter();
    // A failed creation leaves the pointer null, so the next dump tries again.
    if (shared.converter == nullptr) {
        shared.converter = CreateImageConverterEx(PIXEL_FORMAT_RGB32, 0, 0, 0);
        if (shared.converter == nullptr) {
            TARVO_THROW_LAST_ERROR("Can't create the image converter");
        }
    }
    IRawVideoFrame* converted = shared.converter->Convert(frame);
    if (converted == nullptr) {
        TARVO_THROW_LAST_ERROR("Can't convert the frame to RGB32");
    }
    return converted;
}

// Plane 0 of a 32-bit RGB frame, limited to what the plane really holds.
struct RgbPicture {
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    bool topDown = true;

    // Memory line of picture line row.
    const unsigned char* line(int row) const {
        const int memoryRow = topDown ? row : height - 1 - row;
        return data + static_cast<ptrdiff_t>(memoryRow) * pitch;
    }
};

// Copies no pixels: the result borrows the frame's memory and must not be used after the frame's
// plane is replaced or freed.
RgbPicture rgbPicture(IRawVideoFrame* frame) {
    RgbPicture picture;
    int width = 0;
    int height = 0;
    frame->GetSize(&width, &height);
    int lineBytes = 0;
    int lines = 0;
    picture.data = frame->GetPlane(0, &lineBytes, &picture.pitch, &lines);
    if (picture.data == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    // Keeps the dumps from reading past the plane: 4003 line bytes hold 1000 whole pixels, so a
    // stated width of 1001 becomes 1000. Negative sizes become 0, which gives an empty picture.
    picture.width = std::max(0, std::min(width, lineBytes / 4));
    picture.height = std::max(0, std::min(height, lines));
    picture.topDown = frame->IsTopDown();
    return picture;
}

// Storing by shifts makes the file independent of the machine's byte order; bits above the low 16
// are dropped.
void putLe16(unsigned char* at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

// 0x12345678 is stored as 78 56 34 12.
void putLe32(unsigned char* at, uint32_t value) {
    putLe16(at, value & 0xFFFF);
    putLe16(at + 2, value >> 16);
}

[[noreturn]] void throwWriteFailure() {
    const std::string text = std::string("Can't write the file: ") + std::strerror(errno) +
                             " (errno " + std::to_string(errno) + ")";
    TARVO_THROW(ERR_SYSTEM_CALL, text.c_str());
}

}  // namespace

void CFileHolder::Reset(std::FILE* file) {
    // Being given the file it already holds must not close it, or file_ would name a dead stream.
    // The result of fclose is dropped here; a caller who needs it uses Close.
    if (file_ != nullptr && file_ != file) {
        std::fclose(file_);
    }
    file_ = file;
}

bool CFileHolder::Close() {
    if (file_ == nullptr) {
        return true;
    }
    const bool closed = std::fclose(file_) == 0;
    // fclose ends the stream even when it reports an error, so the pointer is cleared in both
    // cases; otherwise the destructor would close the file a second time.
    file_ = nullptr;
    return closed;
}

void DumpFrameToPpm(IRawVideoFrame* frame, const char* folder) {
    static std::atomic<int> counter{0};
    if (frame == nullptr || folder == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    // Taken before asRgb32 and held to the end of the function: another thread's conversion could
    // replace the pixels that picture points to.
    std::lock_guard<std::mutex> guard(dumpConverter().lock);
    const RgbPicture picture = rgbPicture(asRgb32(frame));
    // The number is used up before the file is opened, so a dump whose file cannot be created
    // leaves a gap in the names.
    const std::string path =
        std::string(folder) + "/test" + std::to_string(counter.fetch_add(1)) + ".ppm";
    CFileHolder file(std::fopen(path.c_str(), "wb"));
    if (file.Get() == nullptr) {
        return;
    }
    const std::string header =
        "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    std::fwrite(header.data(), 1, header.size(), file.Get());
    std::vector<unsigned char> line(static_cast<size_t>(picture.width) * 3);
    for (int row = 0; row < picture.height; ++row) {
        const unsigned char* pixel = picture.line(row);
        for (int x = 0; x < picture.width; ++x, pixel += 4) {
            // Memory holds blue, green, red, alpha, while PPM wants red, green, blue; alpha is
            // left out.
            line[x * 3] = pixel[2];
            line[x * 3 + 1] = pixel[1];
            line[x * 3 + 2] = pixel[0];
        }
        std::fwrite(line.data(), 1, line.size(), file.Get());
    }
}

void DumpFrameToBmp(IRawVideoFrame* frame, const char* path) {
    if (frame == nullptr || path == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    std::lock_guard<std::mutex> guard(dumpConverter().lock);
    const RgbPicture picture = rgbPicture(asRgb32(frame));
    CFileHolder file(std::fopen(path, "wb"));
    if (file.Get() == nullptr) {
        return;
    }
    // Four-byte pixels make each line a multiple of four bytes, as BMP requires, so no padding is
    // needed. A 2 x 2 picture has 8-byte lines, 16 pixel bytes and a file size of 16 + 58 = 74.
    const uint32_t rowBytes = static_cast<uint32_t>(picture.width) * 4;
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(picture.height);
    unsigned char header[BMP_DATA_OFFSET] = {};
    header[0] = 'B';
    header[1] = 'M';
    putLe32(header + 2, imageSize + BMP_DATA_OFFSET);
    putLe32(header + 10, BMP_DATA_OFFSET);
    unsigned char* info = header + BMP_FILE_HEADER_SIZE;
    putLe32(info, BMP_INFO_SIZE);
    putLe32(info + 4, static_cast<uint32_t>(picture.width));
    // The cast keeps the two's complement bits: a top-down height of 480 is stored as -480, that
    // is 0xFFFFFE20.
    putLe32(info + 8, static_cast<uint32_t>(picture.topDown ? -picture.height : picture.height));
    putLe16(info + 12, 1);
    putLe16(info + 14, 32);
    putLe32(info + 20, imageSize);
    std::fwrite(header, 1, sizeof header, file.Get());
    // Lines go out in memory order: the height's sign tells readers which
    // order that is.
    for (int memoryRow = 0; memoryRow < picture.height; ++memoryRow) {
        // Steps by pitch but writes only rowBytes, so padding at the end of a memory line stays
        // out of the file.
        std::fwrite(picture.data + static_cast<ptrdiff_t>(memoryRow) * picture.pitch, 1, rowBytes,
                    file.Get());
    }
}

CWavWriter::CWavWriter(const char* path) {
    if (path == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    file_.Reset(std::fopen(path, "wb"));
    if (file_.Get() == nullptr) {
        TARVO_THROW(ERR_UNEXPECTED, "Can't create file for writing");
    }
}

CWavWriter::~CWavWriter() {
    try {
        // Close throws when writing fails, and an exception leaving a destructor would end the
        // program. Callers who must know of a failure call Close themselves first; this call then
        // finds no file and returns.
        Close();
    } catch (...) {
        // Nothing to report to from a destructor; the file is closed anyway.
    }
}

int CWavWriter::WriteFrame(IRawAudioFrame* frame) {
    if (frame == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    if (file_.Get() == nullptr) {
        TARVO_THROW(ERR_BAD_STATE, "The WAV file is closed");
    }
    const int sampleBytes = CRawAudioFrame::BytesPerSample(frame->GetSampleFormat());
    const int channels = frame->GetChannels();
    if (sampleBytes == 0 || channels <= 0) {
        TARVO_THROW(ERR_BAD_PARAM, "Bad param");
    }
    if (!headerWritten_) {
        const uint32_t rate = static_cast<uint32_t>(frame->GetSampleRate());
        // The sizes at offsets 4 and 40 stay 0 until Close, since the total is not known yet.
        unsigned char header[44] = {};
        std::memcpy(header, "RIFF", 4);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        putLe32(header + 16, 16);
        putLe16(header + 20, 1);
        putLe16(header + 22, static_cast<uint32_t>(channels));
        putLe32(header + 24, rate);
        // For 16-bit stereo at 44100 Hz: 176400 bytes per second, then 4 bytes for one sample of
        // both channels, then 16 bits per sample.
        putLe32(header + 28, rate * static_cast<uint32_t>(channels * sampleBytes));
        putLe16(header + 32, static_cast<uint32_t>(channels * sampleBytes));
        putLe16(header + 34, static_cast<uint32_t>(sampleBytes * 8));
        std::memcpy(header + 36, "data", 4);
        if (std::fwrite(header, 1, sizeof header, file_.Get()) != sizeof header) {
            throwWriteFailure();
        }
        // Set only after the whole header went out, because Close relies on it to decide whether
        // there are size fields to fill in.
        headerWritten_ = true;
        dataSizePosition_ = WAV_DATA_SIZE_POSITION;
        channels_ = channels;
        sampleBytes_ = sampleBytes;
    } else if (channels != channels_ || sampleBytes != sampleBytes_) {
        TARVO_THROW(ERR_BAD_PARAM, "The frame does not match the WAV file's format");
    }

    std::vector<unsigned char> interleaved;
    const unsigned char* bytes = nullptr;
    int size = 0;
    if (frame->IsPacked()) {
        bytes = frame->GetPlane(0, &size);
    } else {
        // WAV holds the channels interleaved.
        std::vector<const unsigned char*> planes(static_cast<size_t>(channels));
        int samples = -1;
        for (int c = 0; c < channels; ++c) {
            int planeSize = 0;
            planes[c] = frame->GetPlane(c, &planeSize);
            if (planes[c] == nullptr) {
                TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
            }
            const int planeSamples = planeSize / sampleBytes;
            // The shortest plane decides, so that no channel is read past its end; -1 means that
            // no plane was seen yet.
            samples = samples < 0 ? planeSamples : std::min(samples, planeSamples);
        }
        interleaved.resize(static_cast<size_t>(samples) * channels * sampleBytes);
        unsigned char* out = interleaved.data();
        for (int s = 0; s < samples; ++s) {
            for (int c = 0; c < channels; ++c, out += sampleBytes) {
                // Two channels come out as left 0, right 0, left 1, right 1, and so on.
                std::memcpy(out, planes[c] + static_cast<size_t>(s) * sampleBytes, sampleBytes);
            }
        }
        bytes = interleaved.data();
        size = static_cast<int>(interleaved.size());
    }
    // Tested before the null check, so an empty frame without data returns 0 instead of throwing;
    // as a first frame it has still written the header.
    if (size <= 0) {
        return 0;
    }
    if (bytes == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    if (std::fwrite(bytes, 1, static_cast<size_t>(size), file_.Get()) !=
        static_cast<size_t>(size)) {
        throwWriteFailure();
    }
    total_ += static_cast<uint32_t>(size);
    return size;
}

void CWavWriter::Close() {
    std::FILE* file = file_.Get();
    if (file == nullptr) {
        return;
    }
    bool written = true;
    // Without a frame there is no header to patch, and the file stays empty.
    if (headerWritten_) {
        unsigned char size[4];
        putLe32(size, total_);
        written = std::fseek(file, dataSizePosition_, SEEK_SET) == 0 &&
                  std::fwrite(size, 1, 4, file) == 4;
        // This size counts everything after its own field, which ends at byte 8: with 100 sample
        // bytes it is 100 + 40 - 4 = 136, and the file is 144 bytes long.
        putLe32(size, total_ + static_cast<uint32_t>(dataSizePosition_) - 4);
        written =
            written && std::fseek(file, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, file) == 4;
    }
    // Closing comes first in the condition, so the file is closed even when filling in the sizes
    // failed.
    if (!file_.Close() || !written) {
        throwWriteFailure();
    }
}

CMovingBoxVideoSource::CMovingBoxVideoSource(int width, int height, bool topDown, int speed,
                                             double slope, double frameRate)
    : frameRate_(frameRate),
      frame_(false, PIXEL_FORMAT_RGB32, width, height, topDown),
      slope_(slope),
      speed_(speed),
      width_(width),
      height_(height),
      boxWidth_(width / 5),
      boxHeight_(height / 5) {
    // Written as a negation so that a NaN frame rate is refused too.
    if (width < 1 || height < 1 || !(frameRate > 0.0)) {
        TARVO_THROW(ERR_BAD_PARAM, "Bad param");
    }
    try {
        pixels_.resize(static_cast<size_t>(width) * height * 4);
    } catch (const std::bad_alloc&) {
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
    VideoPlaneDesc* plane = frame_.GetPlaneDesc(0);
    // The frame only points into pixels_, so the vector must not be resized after this.
    plane->data = pixels_.data();
    plane->pitch = width * 4;
}

void CMovingBoxVideoSource::draw() {
    // The whole background is repainted for each picture, which also wipes out the box's previous
    // place.
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = 0xBB;
        pixels_[i + 1] = 0xDD;
        pixels_[i + 2] = 0xEE;
        pixels_[i + 3] = 0xAA;
    }
    // move can leave the box partly outside for one picture, so only the part inside is drawn. A
    // picture under 5 pixels wide or high has a box of size 0 and shows background alone.
    const int left = std::max(x_, 0);
    const int right = std::min(x_ + boxWidth_, width_);
    const int top = std::max(y_, 0);
    const int bottom = std::min(y_ + boxHeight_, height_);
    if (left >= right || top >= bottom) {
        return;
    }
    const int rows = bottom - top;
    for (int r = 0; r < rows; ++r) {
        // Shades the box from bright at the top to darker below, never under 100: with 10 visible
        // rows, row 0 gets 255, row 6 gets 102 and row 7 gets 100 instead of 76.
        const int value = std::max((rows - r) * 255 / rows, 100);
        const int pictureRow = top + r;
        const int memoryRow = frame_.IsTopDown() ? pictureRow : height_ - pictureRow - 1;
        unsigned char* pixel =
            pixels_.data() + (static_cast<size_t>(memoryRow) * width_ + left) * 4;
        for (int x = left; x < right; ++x, pixel += 4) {
            pixel[0] = static_cast<unsigned char>(value);
            pixel[1] = 0;
            pixel[2] = 0;
            pixel[3] = static_cast<unsigned char>(value);
        }
    }
}

// Tests the position reached by the previous step, corrects it at a border and then takes the next
// step. With width 100, box width 20 and speed 8, x = 80 is pulled back to 75, the speed becomes
// -8 and x ends at 67.
void CMovingBoxVideoSource::move() {
    const bool inside = x_ >= 0 && x_ + boxWidth_ < width_ && y_ >= 0 && y_ + boxHeight_ < height_;
    if (!inside) {
        int correction = 0;
        if (x_ < 0) {
            x_ += 5;
            speed_ = std::abs(speed_);
            correction = 5;
        } else if (x_ + boxWidth_ >= width_) {
            x_ -= 5;
            speed_ = -std::abs(speed_);
            correction = 5;
        }
        // At a side border speed and slope both change sign, so their product, the vertical step,
        // keeps its direction; at the top or bottom only the slope changes, which turns the box
        // back.
        slope_ = -slope_;
        yExact_ += slope_ * correction;
    }
    x_ += speed_;
    yExact_ += speed_ * slope_;
    // The fraction stays in yExact_; rounding it away here would stop a box whose vertical step is
    // below one pixel.
    y_ = static_cast<int>(yExact_);
}

IRawVideoFrame* CMovingBoxVideoSource::NextFrame() {
    // Drawn before moving, so after the call GetBoxX and GetBoxY tell where the box will be in the
    // next picture, not in the returned one.
    draw();
    move();
    frame_.SetTimeStamp(time_);
    // The step is a whole number of milliseconds: 40 at 25 frames per second, 33 at 30.
    time_ += static_cast<int>(1000 / frameRate_);
    return &frame_;
}

CToneAudioSource::CToneAudioSource()
    : CRawAudioFrame(3, true, true, TONE_RATE, TONE_CHANNELS, 0, false) {
    try {
        samples_.resize(TONE_BYTES);
    } catch (const std::bad_alloc&) {
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
    AudioPlaneDesc* plane = GetPlaneDesc(0);
    plane->data = samples_.data();
    plane->size = TONE_BYTES;
}

IRawAudioFrame* CToneAudioSource::NextFrame() {
    auto* out = reinterpret_cast<int16_t*>(samples_.data());
    for (int i = 0; i < TONE_RATE; ++i) {
        phaseTime_ += 1.0 / TONE_RATE;
        const int16_t left =
            static_cast<int16_t>(std::cos(frequency_ * phaseTime_ / (2 * M_PI)) * 10000);
        out[2 * i] = left;
        out[2 * i + 1] = static_cast<int16_t>(left / 3);
        // Rises by 300 over one call, a little with each sample, so the sweep has no steps inside
        // a second.
        frequency_ += 300.0 / TONE_RATE;
    }
    // Checked once per call: from 5000, the 34th call ends at about 15200 and the next one starts
    // at 5000 again.
    if (frequency_ > 15000.0) {
        frequency_ = 5000.0;
    }
    SetTimeStamp(nextTimeStamp_);
    nextTimeStamp_ += TONE_STEP;
    return this;
}

IRawVideoFrame* LoadFrameFromImage(const char* path, std::vector<unsigned char>& buffer,
                                   bool topDown) {
    if (path == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    QImage image;
    if (!image.load(QString::fromUtf8(path))) {
        TARVO_THROW(ERR_NOT_FOUND, (std::string("Can't load the image file ") + path).c_str());
    }
    // ARGB32 is stored as the 32-bit value 0xAARRGGBB: bytes blue, green, red,
    // alpha on this little-endian machine, as PIXEL_FORMAT_RGB32 wants.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Emptied first, so that growing the buffer does not copy old pixels that are about to be
    // overwritten.
    buffer.clear();
    try {
        buffer.resize(rowBytes * height);
    } catch (const std::bad_alloc&) {
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
    for (int row = 0; row < height; ++row) {
        const int memoryRow = topDown ? row : height - 1 - row;
        std::memcpy(buffer.data() + rowBytes * memoryRow, image.constScanLine(row), rowBytes);
    }
    // Held by the unique_ptr until the plane is set, so an exception in between does not leak the
    // frame; release then hands it to the caller.
    std::unique_ptr<CRawVideoFrame> frame(
        new CRawVideoFrame(true, PIXEL_FORMAT_RGB32, width, height, topDown));
    VideoPlaneDesc* plane = frame->GetPlaneDesc(0);
    plane->data = buffer.data();
    plane->pitch = width * 4;
    return frame.release();
}

}  // namespace AVBased
