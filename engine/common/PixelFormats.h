// The media libraries' pixel formats (AVBased::PixelFormat of rawframe.h)
// against FFmpeg's (enum AVPixelFormat), and the plane layout every raw
// video frame of a format has.
//
// FFmpeg formats are plain ints here so that code outside the engine can use
// the layout rules without FFmpeg headers. Thread-safe, never throws.
#pragma once

namespace enginecommon {

constexpr int kMaxPlanes = 4;

// The plane count of a width x height picture of pixelFormat
// (AVBased::PixelFormat), in the frame's plane order, with each plane's
// picture bytes per line and lines (subsampled planes round up, as FFmpeg
// allocates them); either table may be null to check the size alone. -1 for
// a format without layout or a size FFmpeg refuses. PAL8 has a second plane,
// its palette, with no picture bytes.
int PlaneGeometry(int pixelFormat, int width, int height, int lineBytes[kMaxPlanes],
                  int lines[kMaxPlanes]);

// The FFmpeg plane (of FFmpegPixelFormatFor's format) that holds a frame's
// plane: the two chroma planes trade places for YV12 and YV16.
int FFmpegPlaneOf(int pixelFormat, int plane);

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
