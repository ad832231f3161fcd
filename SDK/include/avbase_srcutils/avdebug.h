// Debugging aids of the media glue: frames dumped to PPM and BMP pictures,
// audio frames written to a WAV file, a moving-box test picture source, a
// sweeping-tone test audio source, and an image file loaded as a frame.
// Nothing in the program calls them; they serve inspection and tests.
//
// Pictures are 32-bit RGB frames (PIXEL_FORMAT_RGB32: bytes blue, green, red,
// alpha); the dumps convert frames of other formats with the image library
// first. Failures throw CBaseException: ERR_BAD_POINTER "Bad pointer",
// ERR_NO_MEMORY "No enough memory", ERR_UNEXPECTED "Can't create file for
// writing"; the dumps write nothing when their file cannot be created.
//
// Threads: the dump functions may be called from any thread; each source and
// writer object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "avbase_crawaudioframe.h"
#include "avbase_crawvideoframe.h"

namespace AVBased {

// Owns an open file and closes it when it ends or is given another file.
class CFileHolder {
public:
    explicit CFileHolder(std::FILE* file = nullptr) : file_(file) {}
    ~CFileHolder() { Reset(nullptr); }
    CFileHolder(const CFileHolder&) = delete;
    CFileHolder& operator=(const CFileHolder&) = delete;

    void Reset(std::FILE* file);
    std::FILE* Get() const { return file_; }
    // Closes the file; false when closing reported an error.
    bool Close();

private:
    std::FILE* file_;
};

// Writes frame as "<folder>/test<n>.ppm" (binary PPM, picture lines top
// first), n counting the dumps of the process from 0.
void DumpFrameToPpm(IRawVideoFrame* frame, const char* folder);

// Writes frame as a 32-bit BMP file at path (a negative height marks a
// top-down frame, as BMP readers expect).
void DumpFrameToBmp(IRawVideoFrame* frame, const char* path);

// Writes audio frames as a PCM WAV file. The header takes the channel count,
// sample rate and sample size of the first frame; Close (or the writer's end)
// fills in the sizes.
class CWavWriter {
public:
    // Creates or replaces the file at path (UTF-8).
    explicit CWavWriter(const char* path);
    ~CWavWriter();
    CWavWriter(const CWavWriter&) = delete;
    CWavWriter& operator=(const CWavWriter&) = delete;

    // Appends the frame's samples (interleaving planar frames); returns the
    // bytes written. Throws ERR_BAD_POINTER for a null frame, ERR_BAD_PARAM
    // for a sample format without sample size or a frame that does not match
    // the header, ERR_SYSTEM_CALL when writing fails.
    int WriteFrame(IRawAudioFrame* frame);
    void Close();

private:
    CFileHolder file_;
    bool headerWritten_ = false;
    long dataSizePosition_ = 0;
    uint32_t total_ = 0;
    int channels_ = 0;
    int sampleBytes_ = 0;
};

// A synthetic picture source: a light background with a box that moves with
// a given horizontal speed and slope and bounces off the borders.
class CMovingBoxVideoSource {
public:
    // Throws ERR_BAD_PARAM for a size below one pixel or a frame rate not
    // above 0, ERR_NO_MEMORY when the pixels cannot be allocated.
    CMovingBoxVideoSource(int width, int height, bool topDown, int speed, double slope,
                          double frameRate);
    CMovingBoxVideoSource(const CMovingBoxVideoSource&) = delete;
    CMovingBoxVideoSource& operator=(const CMovingBoxVideoSource&) = delete;

    // Draws the next picture into the source's own frame, stamps it with its
    // time in milliseconds and returns it (valid until the next call).
    IRawVideoFrame* NextFrame();

    int GetBoxX() const { return x_; }
    int GetBoxY() const { return y_; }
    int GetBoxWidth() const { return boxWidth_; }
    int GetBoxHeight() const { return boxHeight_; }

private:
    void draw();
    void move();

    int time_ = 0;
    double frameRate_;
    CRawVideoFrame frame_;
    std::vector<unsigned char> pixels_;
    int x_ = 0;
    int y_ = 0;
    double yExact_ = 0.0;
    double slope_;
    int speed_;
    int width_;
    int height_;
    int boxWidth_;
    int boxHeight_;
};

// A synthetic audio source: one second of 16-bit stereo at 44100 Hz per
// call, a tone sweeping upwards (right channel a third of the left); time
// stamps in 100-nanosecond units.
class CToneAudioSource : public CRawAudioFrame {
public:
    CToneAudioSource();

    // Fills the next second and returns the source itself.
    IRawAudioFrame* NextFrame();

private:
    std::vector<unsigned char> samples_;
    double frequency_ = 5000.0;
    double phaseTime_ = 0.0;
    int64_t nextTimeStamp_ = 0;
};

// Loads an image file (UTF-8 path; any format Qt reads) into buffer (its old
// content is dropped) as 32-bit RGB, top line first when topDown is true and
// bottom line first otherwise, and returns a new frame over it whose Release
// deletes it; buffer stays the caller's and must outlive the frame. Throws
// ERR_BAD_POINTER for a null path, ERR_NOT_FOUND when the file cannot be read
// as a picture.
IRawVideoFrame* LoadFrameFromImage(const char* path, std::vector<unsigned char>& buffer,
                                   bool topDown);

}  // namespace AVBased
