// The video driver drawing into a real X11 window: the window shows the
// frame scaled into its target, the rectangles and lines around it, at the
// display rectangle's place. Runs under a virtual X server (scripts/xserver-run.sh).
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "AVBased/videodriver.h"
#include "TarvoRuntime.h"

namespace {

// A 2x2 BGRA frame with rows padded to 16 bytes.
class SmallFrame final : public AVBased::IRawVideoFrame {
public:
    SmallFrame() {
        const uint8_t colours[4][4] = {
            {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
        bytes_.assign(32, 0x7F);
        for (int i = 0; i < 4; ++i) {
            std::memcpy(&bytes_[(i / 2) * 16 + (i % 2) * 4], colours[i], 4);
        }
    }
    int GetPixelFormat() const override { return AVBased::PIXEL_FORMAT_RGB32; }
    void GetSize(int* width, int* height) const override {
        *width = 2;
        *height = 2;
    }
    int GetTimeStamp() const override { return 0; }
    void SetTimeStamp(int) override {}
    bool IsTopDown() const override { return true; }
    bool IsPacked() const override { return true; }
    int GetPlaneCount() const override { return 1; }
    int GetBufferSize() const override { return 32; }
    unsigned char* GetPlane(int index, int* lineBytes, int* pitch, int* lines) override {
        if (index != 0) {
            return nullptr;
        }
        *lineBytes = 8;
        *pitch = 16;
        *lines = 2;
        return bytes_.data();
    }
    double GetRealValue() const override { return 0; }
    bool SetCut(int, int) override { return false; }
    void Release() override {}
    int GetValueB() const override { return 0; }
    void SetValueB(int) override {}
    int GetValuePair(int*) const override { return 0; }
    void SetValuePair(int, int) override {}
    IRawVideoFrame* Clone() override { return nullptr; }
    bool GetFlagX() const override { return false; }
    void SetFlagX(bool) override {}
    bool GetFlagY() const override { return false; }
    void SetFlagY(bool) override {}
    bool GetFlagZ() const override { return false; }
    void SetFlagZ(bool) override {}
    void SetExtraData(const void*, int) override {}
    void GetExtraData(void**, int*) override {}
    void* QueryInterface(const char*) override { return nullptr; }

private:
    std::vector<uint8_t> bytes_;
};

using Pixel = std::array<uint8_t, 3>;  // red, green, blue

}  // namespace

TEST(VideoDriverWindow, TheWindowShowsWhatWasDrawn) {
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->black_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 120, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    AVBased::VideoDriverDesc desc;
    desc.window = window;
    AVBased::IVideoDriver* driver = CreateVideoDriver(&desc);
    ASSERT_NE(driver, nullptr) << GetTarvoException()->GetMessage();
    // The display rectangle leaves a 10-pixel border of the window alone.
    AVBased::RectF display{10, 10, 110, 70};
    driver->SetDisplayRect(&display);
    ASSERT_TRUE(driver->BeginFrame());
    const AVBased::ColorRGBA grey{128, 128, 128, 255};
    AVBased::RectF left{10, 10, 30, 70};
    ASSERT_TRUE(driver->FillRect(&left, &grey));
    SmallFrame frame;
    // Each frame pixel becomes a 20x20 square.
    AVBased::RectF target{40, 20, 80, 60};
    ASSERT_TRUE(driver->DrawFrame(&frame, 0, &target));
    const AVBased::ColorRGBA yellow{255, 255, 0, 255};
    AVBased::PointF from{10, 65};
    AVBased::PointF to{109, 65};
    ASSERT_TRUE(driver->DrawLine(&from, &to, &yellow, AVBased::IVideoDriver::LINE_SOLID, 1));
    ASSERT_TRUE(driver->EndFrame()) << GetTarvoException()->GetMessage();

    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, 120, 80, ~0u), nullptr);
    ASSERT_NE(image, nullptr);
    const uint8_t* data = xcb_get_image_data(image);
    const int pitch = xcb_get_image_data_length(image) / 80;
    auto pixel = [&](int x, int y) {
        const uint8_t* p = data + y * pitch + x * 4;
        return Pixel{p[2], p[1], p[0]};
    };
    EXPECT_EQ(pixel(5, 5), (Pixel{0, 0, 0}));          // outside the display rectangle
    EXPECT_EQ(pixel(20, 30), (Pixel{128, 128, 128}));  // the grey rectangle
    EXPECT_EQ(pixel(35, 30), (Pixel{0, 0, 0}));        // the display's own black
    // The frame's four pixels, at the centres of their squares (scaling
    // smooths the edges between them).
    auto near = [](Pixel a, Pixel b) {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(a[i] - b[i]) > 12) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(near(pixel(50, 30), Pixel{255, 0, 0}));
    EXPECT_TRUE(near(pixel(70, 30), Pixel{0, 255, 0}));
    EXPECT_TRUE(near(pixel(50, 50), Pixel{0, 0, 255}));
    EXPECT_TRUE(near(pixel(70, 50), Pixel{255, 255, 255}));
    EXPECT_EQ(pixel(60, 65), (Pixel{255, 255, 0}));  // the line
    free(image);
    driver->Release();
    xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
}
