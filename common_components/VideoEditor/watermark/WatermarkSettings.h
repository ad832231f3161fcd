// The two watermarks of a task as the editor's watermark pages show them
// and the main window stores them in the task: positions and sizes in
// pixels of the (cropped) source picture.
#pragma once

#include <QString>
#include <cstdint>

struct ImageWatermarkSettings {
    bool enabled = false;
    QString path;  // picture or video file
    int16_t left = 0;
    int16_t top = 0;
    uint16_t width = 64;
    uint16_t height = 64;
};

struct TextWatermarkSettings {
    bool enabled = false;
    QString text;
    int16_t left = 0;
    int16_t top = 0;
    int fontSize = 32;
    int alpha = 255;  // 0 (invisible) to 255; the page writes 0 to 250
    int red = 0;
    int green = 255;
    int blue = 0;
    QString fontFamily;
    int italic = 0;
    int bold = 0;
    int underline = 0;
    int strikeout = 0;
};
