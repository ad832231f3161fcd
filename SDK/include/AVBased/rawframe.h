// Uncompressed pictures, uncompressed audio blocks and compressed packets as
// they cross between the program and the media libraries. The program's own
// implementations live in SDK/include/avbase_srcutils/; the engine libraries
// make frames of their own behind the same interfaces.
//
// Ownership: a frame is released with its Release, which deletes it only when
// it was made to be deleted that way (frames made by Clone always are). Who
// releases a frame handed out by an operation is stated at that operation;
// frames returned by processing objects (image converter, deinterlacer,
// crop/pan, subtitle painter, processors) stay theirs.
//
// Threads: a frame is used by one thread at a time; none of these operations
// locks.
#pragma once

#include <cstdint>

namespace AVBased {

// Pixel formats. Packed formats have one plane; the others one plane per
// component. RGB32 (bytes blue, green, red, alpha) is the one the program
// draws and saves.
enum PixelFormat : int {
    PIXEL_FORMAT_NONE = -1,
    PIXEL_FORMAT_YUV420P = 0,
    PIXEL_FORMAT_YUYV422 = 1,
    PIXEL_FORMAT_RGB24 = 2,
    PIXEL_FORMAT_BGR24 = 3,
    PIXEL_FORMAT_YUV422P = 4,
    PIXEL_FORMAT_YUV444P = 5,
    PIXEL_FORMAT_YUV410P = 6,
    PIXEL_FORMAT_YUV411P = 7,
    PIXEL_FORMAT_GRAY8 = 8,
    PIXEL_FORMAT_MONOWHITE = 9,
    PIXEL_FORMAT_MONOBLACK = 10,
    PIXEL_FORMAT_PAL8 = 11,
    PIXEL_FORMAT_YUVJ420P = 12,
    PIXEL_FORMAT_YUVJ422P = 13,
    PIXEL_FORMAT_YUVJ444P = 14,
    PIXEL_FORMAT_UYVY422 = 17,
    PIXEL_FORMAT_UYYVYY411 = 18,
    PIXEL_FORMAT_ARGB = 27,
    PIXEL_FORMAT_RGBA = 28,
    PIXEL_FORMAT_ABGR = 29,
    PIXEL_FORMAT_RGB32 = 30,
    PIXEL_FORMAT_YUV440P = 33,
    PIXEL_FORMAT_YUVA420P = 35,
    PIXEL_FORMAT_RGB48BE = 41,
    PIXEL_FORMAT_RGB48LE = 42,
    PIXEL_FORMAT_RGB565BE = 43,
    PIXEL_FORMAT_RGB565LE = 44,
    PIXEL_FORMAT_RGB555BE = 45,
    PIXEL_FORMAT_RGB555LE = 46,
    PIXEL_FORMAT_BGR565BE = 47,
    PIXEL_FORMAT_BGR565LE = 48,
    PIXEL_FORMAT_BGR555BE = 49,
    PIXEL_FORMAT_BGR555LE = 50,
    PIXEL_FORMAT_YV12 = 72,       // 4:2:0 planar, chroma planes V then U
    PIXEL_FORMAT_YV16 = 74,       // 4:2:2 planar, chroma planes V then U
    PIXEL_FORMAT_YUVA444P = 299,  // four full-size planes
};

// QueryInterface names of a raw video frame.
constexpr const char* RAW_VIDEO_INTERFACE_RAW_VIDEO = "RawVideoInterfaceRawVideo";
constexpr const char* RAW_VIDEO_INTERFACE_MVC = "RawVideoInterfaceMVC";
constexpr const char* RAW_VIDEO_INTERFACE_SUBSET = "ISubSetRawFrame";

// An uncompressed picture: pixel format, size and planes. Planes describe
// memory that either belongs to the frame's creator or, for a clone, to the
// frame itself. Right and bottom cuts hide columns and lines from GetSize
// and GetPlane.
class IRawVideoFrame {
public:
    virtual int GetPixelFormat() const = 0;
    // Width minus the right cut and height minus the bottom cut; either
    // pointer may be null.
    virtual void GetSize(int* width, int* height) const = 0;
    // Milliseconds.
    virtual int GetTimeStamp() const = 0;
    virtual void SetTimeStamp(int timeStamp) = 0;
    // True when the first line in memory is the top line of the picture.
    virtual bool IsTopDown() const = 0;
    // True when all components lie in one plane.
    virtual bool IsPacked() const = 0;
    virtual int GetPlaneCount() const = 0;
    // Sum over the planes of pitch x lines.
    virtual int GetBufferSize() const = 0;
    // The first byte of plane index (null for an index not below the plane
    // count); writes the plane's visible line bytes, its pitch (bytes from one
    // line to the next) and its visible lines. The three pointers must be
    // valid. The memory stays the frame's (or its creator's).
    virtual unsigned char* GetPlane(int index, int* lineBytes, int* pitch, int* lines) = 0;
    virtual double GetRealValue() const = 0;
    // Hides right columns and bottom lines; false, changing nothing, when a
    // cut is not below the width or height.
    virtual bool SetCut(int right, int bottom) = 0;
    // Deletes the frame when it was made to be deleted by Release; otherwise
    // does nothing.
    virtual void Release() = 0;
    virtual int GetValueB() const = 0;
    virtual void SetValueB(int value) = 0;
    // Returns the first value of the pair and writes the second (second may
    // be null).
    virtual int GetValuePair(int* second) const = 0;
    virtual void SetValuePair(int first, int second) = 0;
    // A deep copy with its own picture memory, owned by the caller (Release);
    // null on failure.
    virtual IRawVideoFrame* Clone() = 0;
    virtual bool GetFlagX() const = 0;
    virtual void SetFlagX(bool flag) = 0;
    virtual bool GetFlagY() const = 0;
    virtual void SetFlagY(bool flag) = 0;
    virtual bool GetFlagZ() const = 0;
    virtual void SetFlagZ(bool flag) = 0;
    // Stores a copy of length bytes; a null data pointer changes nothing.
    virtual void SetExtraData(const void* data, int length) = 0;
    // The frame's own extra data (not a copy) and its length; both pointers
    // are required.
    virtual void GetExtraData(void** data, int* length) = 0;
    // RAW_VIDEO_INTERFACE_RAW_VIDEO gives the frame itself,
    // RAW_VIDEO_INTERFACE_MVC its IMVCRawVideoFrame part,
    // RAW_VIDEO_INTERFACE_SUBSET its subset frame (null when none); names are
    // compared exactly. Any other name, or null, gives null. Not owned.
    virtual void* QueryInterface(const char* name) = 0;
};

// The multi-view companion of a raw video frame.
class IMVCRawVideoFrame {
public:
    // Stores the value; true.
    virtual bool SetMVCValue(int value) = 0;
    virtual int GetMVCValue() const = 0;
};

// A block of uncompressed audio: one interleaved plane, or one plane per
// channel. Sample formats are numbered 0 to 10; format 3 is signed 16-bit.
class IRawAudioFrame {
public:
    virtual int GetSampleFormat() const = 0;
    virtual int GetSampleRate() const = 0;
    virtual int GetChannels() const = 0;
    // Channel mask (bit per speaker).
    virtual uint64_t GetChannelLayout() const = 0;
    // True when the frame has exactly one plane.
    virtual bool IsPacked() const = 0;
    virtual bool GetFlag() const = 0;
    // Samples per channel.
    virtual int GetSampleCount() const = 0;
    // The first byte of plane index and its size in bytes; null, writing
    // nothing, for a bad index or a null size pointer.
    virtual unsigned char* GetPlane(int index, int* size) = 0;
    virtual int64_t GetTimeStamp() const = 0;
    virtual void SetTimeStamp(int64_t timeStamp) = 0;
    // Deletes the frame when it was made to be deleted by Release.
    virtual void Release() = 0;
    // A deep copy with its own samples, owned by the caller; null on failure.
    virtual IRawAudioFrame* Clone() = 0;
};

// The channel mask an audio frame carries for a channel count when its
// source names no layout of its own; 0 for counts without one.
inline uint64_t DefaultChannelLayout(int channels) {
    switch (channels) {
        case 1:
            return 0x4;
        case 2:
            return 0x3;
        case 3:
            return 0x7;
        case 4:
            return 0x33;
        case 5:
            return 0x607;
        case 6:
            return 0x60F;
        case 7:
            return 0x70F;
        case 8:
            return 0x63F;
        case 10:
            return 0x6000063F;
        default:
            return 0;
    }
}

// A compressed packet. Its bytes belong to whoever filled it.
class ICompressedFrame {
public:
    // Time stamp value meaning "none".
    static constexpr int64_t NO_TIME_STAMP = INT64_MIN;

    // Deletes the packet when it was made to be deleted by Release.
    virtual void Release() = 0;
    virtual int64_t GetPts() const = 0;
    virtual int64_t GetDts() const = 0;
    // -1 when unknown.
    virtual int64_t GetDuration() const = 0;
    virtual int GetSize() const = 0;
    virtual const unsigned char* GetData() const = 0;
    virtual bool IsKeyFrame() const = 0;
    // Stores both time stamps; true.
    virtual bool SetTimes(int64_t pts, int64_t dts) = 0;
};

}  // namespace AVBased
