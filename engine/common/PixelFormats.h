// The media libraries' pixel formats (AVBased::PixelFormat of rawframe.h)
// against FFmpeg's (enum AVPixelFormat), and the plane layout every raw
// video frame of a format has.
//
// FFmpeg formats are plain ints here so that code outside the engine can use
// the layout rules without FFmpeg headers. Thread-safe, never throws.
#pragma once

namespace enginecommon {

// One plane of a raw video frame: bytes of picture data per line, lines,
// and how many bytes a group of how many pixels takes in it.
struct PlaneLayout {
    int lineBytes = 0;
    int lines = 0;
    int bytes = 0;
    int pixels = 0;
};

constexpr int kMaxPlanes = 4;

// Fills planes[0 .. count) for a frame of pixelFormat (AVBased::PixelFormat)
// at width x height and answers count; *packed tells whether all components
// share one plane. Subsampled sizes drop the remainder. 0 for a pixel format
// the media libraries do not describe.
int ComputePlaneLayout(int pixelFormat, int width, int height, PlaneLayout planes[kMaxPlanes],
                       bool* packed);

// The AVBased::PixelFormat of an FFmpeg pixel format, or
// AVBased::PIXEL_FORMAT_NONE when the media libraries have no such format.
int PixelFormatFromFFmpeg(int avPixelFormat);

// The FFmpeg pixel format whose planes hold an AVBased::PixelFormat, or -1
// (AV_PIX_FMT_NONE). For YV12 and YV16 that is the planar YUV format with the
// two chroma planes in the other order (see ChromaPlanesSwapped).
int FFmpegPixelFormatFor(int pixelFormat);

// True for the formats that keep V before U (YV12, YV16).
bool ChromaPlanesSwapped(int pixelFormat);

// The AVBased::PixelFormat that pictures of an FFmpeg pixel format without a
// direct equivalent are converted to: the same chroma subsampling in 8 bits,
// 32-bit RGB for RGB and alpha pictures. PIXEL_FORMAT_NONE for hardware
// surfaces and unknown formats.
int ConversionTargetFor(int avPixelFormat);

}  // namespace enginecommon
