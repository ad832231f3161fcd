#include "RawFrameHolder.h"

#include "avbase_crawvideoframe.h"

RawFrameHolder::RawFrameHolder() = default;

RawFrameHolder::~RawFrameHolder() = default;

AVBased::IRawVideoFrame* RawFrameHolder::Wrap(unsigned char* buffer, int pixelFormat, int width,
                                              int height, bool topDown, int timeStamp) {
    if (buffer == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    if (!m_pFrame || pixelFormat != m_nPixelFormat || width != m_nWidth || height != m_nHeight ||
        topDown != m_bTopDown) {
        m_pFrame.reset();
        m_pFrame =
            std::make_unique<AVBased::CRawVideoFrame>(false, pixelFormat, width, height, topDown);
        m_nPixelFormat = pixelFormat;
        m_nWidth = width;
        m_nHeight = height;
        m_bTopDown = topDown;
    }
    m_pFrame->SetTimeStamp(timeStamp);
    AVBased::VideoPlaneDesc* plane = m_pFrame->GetPlaneDesc(0);
    plane->data = buffer;
    plane->pitch = 4 * width;
    return m_pFrame.get();
}

void RawFrameHolder::Free() {
    m_pFrame.reset();
}
