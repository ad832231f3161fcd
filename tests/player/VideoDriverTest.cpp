// The video driver of CreateVideoDriver as its owners use it: made for a
// pixel format and window, a display rectangle set from another thread,
// and the drawing bracket's rules.
#include <gtest/gtest.h>

#include <thread>

#include "AVBased.h"
#include "EngineHandles.h"
#include "VideoFrame.h"

namespace {

using DriverPtr = std::unique_ptr<AVBased::IVideoDriver, EngineHandles::ReleaseObject>;

DriverPtr offscreen() {
    AVBased::VideoDriverDesc desc;
    return DriverPtr(CreateVideoDriver(&desc));
}

AVBased::RectF rect(float left, float top, float right, float bottom) {
    AVBased::RectF r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

}  // namespace

TEST(VideoDriver, MadeForPixelFormat30AndTheDefaultTypeOnly) {
    EXPECT_EQ(CreateVideoDriver(nullptr), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    AVBased::VideoDriverDesc desc;
    desc.pixelFormat = AVBased::PIXEL_FORMAT_YUV420P;
    EXPECT_EQ(CreateVideoDriver(&desc), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
    desc.pixelFormat = AVBased::PIXEL_FORMAT_RGB32;
    desc.driverType = 5;
    EXPECT_EQ(CreateVideoDriver(&desc), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
    EXPECT_NE(offscreen(), nullptr);
}

TEST(VideoDriver, AWindowThatCannotBeReachedGivesNoDriver) {
    // No X display here (or no such window on it).
    AVBased::VideoDriverDesc desc;
    desc.window = 0x7FFFFFF0;
    EXPECT_EQ(CreateVideoDriver(&desc), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_EMPTY_OBJECT);
}

TEST(VideoDriver, DrawingNeedsADisplayRectangleAndABracket) {
    DriverPtr driver = offscreen();
    const AVBased::ColorRGBA red{255, 0, 0, 255};
    const AVBased::RectF area = rect(0, 0, 8, 8);
    EXPECT_FALSE(driver->BeginFrame());
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_STATE);
    EXPECT_FALSE(driver->FillRect(&area, &red));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_STATE);
    EXPECT_FALSE(driver->EndFrame());

    // Set from another thread, as the owner's window does on a resize.
    std::thread([&] { driver->SetDisplayRect(&area); }).join();
    ASSERT_TRUE(driver->BeginFrame());
    EXPECT_TRUE(driver->FillRect(&area, &red));
    AVBased::PointF from{0, 0};
    AVBased::PointF to{7, 7};
    EXPECT_TRUE(driver->DrawLine(&from, &to, &red, AVBased::IVideoDriver::LINE_DASHED, 1));
    EXPECT_FALSE(driver->DrawFrame(nullptr, 0, &area));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    auto frame = enginecommon::VideoFrame::allocate(AVBased::PIXEL_FORMAT_RGB32, 4, 4);
    const AVBased::RectF away = rect(20, 20, 30, 30);
    EXPECT_FALSE(driver->DrawFrame(frame.get(), 0, &away));
    EXPECT_TRUE(driver->DrawFrame(frame.get(), 0, &area));
    EXPECT_TRUE(driver->EndFrame());
    EXPECT_FALSE(driver->EndFrame());

    // A rectangle no window has is refused, not allocated.
    const AVBased::RectF huge = rect(0, 0, 1e6f, 1e6f);
    driver->SetDisplayRect(&huge);
    EXPECT_FALSE(driver->BeginFrame());
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_PARAM);
}
