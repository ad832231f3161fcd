// RawFrameHolder: wraps a buffer of 32-bit pixels (bytes blue, green, red,
// alpha) as a raw video frame that the media libraries take, reusing one
// frame object while the format and size stay the same.
//
// The holder owns the frame it hands out (valid until the next Wrap with
// other values, Free or the holder's end); the buffer stays the caller's and
// must outlive the frame's use. One thread at a time.
#pragma once

#include <memory>

namespace AVBased {
class CRawVideoFrame;
class IRawVideoFrame;
}  // namespace AVBased

class RawFrameHolder {
public:
    RawFrameHolder();
    ~RawFrameHolder();
    RawFrameHolder(const RawFrameHolder&) = delete;
    RawFrameHolder& operator=(const RawFrameHolder&) = delete;

    // The held frame, remade when format, width, height or topDown differ
    // from the last call, describing buffer (rows of 4 x width bytes) with
    // the time stamp timeStamp. Null for a null buffer or an empty size;
    // throws CBaseException ERR_BAD_PARAM for an unknown pixel format.
    AVBased::IRawVideoFrame* Wrap(unsigned char* buffer, int pixelFormat, int width, int height,
                                  bool topDown, int timeStamp);
    // Deletes the held frame.
    void Free();

private:
    int m_nPixelFormat = -1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bTopDown = false;
    std::unique_ptr<AVBased::CRawVideoFrame> m_pFrame;
};
