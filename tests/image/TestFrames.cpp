/*
 * Builds test frames over buffers the test owns and addresses them by picture position. The
 * constructor lets CRawVideoFrame work out each plane's geometry, then attaches zeroed memory.
 * Reading and painting both turn a picture line into a memory row, so callers can ignore the line
 * order.
 */
#include "TestFrames.h"

#include <algorithm>

namespace ImageTest {

OwnedFrame::OwnedFrame(int format, int width, int height, bool topDown, int padding)
    : frame_(new AVBased::CRawVideoFrame(false, format, width, height, topDown)) {
    for (int i = 0; i < frame_->GetPlaneCount(); ++i) {
        AVBased::VideoPlaneDesc* plane = frame_->GetPlaneDesc(i);
        const int pitch = plane->lineBytes + padding;
        buffers_.emplace_back(static_cast<size_t>(pitch) * plane->lines, 0);
        // The pointer survives later growth of buffers_, since moving a vector keeps its storage.
        plane->data = buffers_.back().data();
        plane->pitch = pitch;
    }
}

uint8_t& OwnedFrame::at(int plane, int x, int y) {
    AVBased::VideoPlaneDesc* desc = frame_->GetPlaneDesc(plane);
    const int row = frame_->IsTopDown() ? y : desc->lines - 1 - y;
    return desc->data[row * desc->pitch + x];
}

Bgra pixelAt(AVBased::IRawVideoFrame* frame, int x, int y) {
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    const uint8_t* data = frame->GetPlane(0, &lineBytes, &pitch, &lines);
    const int row = frame->IsTopDown() ? y : lines - 1 - y;
    const uint8_t* p = data + row * pitch + x * 4;
    return Bgra{p[0], p[1], p[2], p[3]};
}

void setPixel(OwnedFrame& frame, int x, int y, Bgra colour) {
    frame.at(0, x * 4, y) = colour.b;
    frame.at(0, x * 4 + 1, y) = colour.g;
    frame.at(0, x * 4 + 2, y) = colour.r;
    frame.at(0, x * 4 + 3, y) = colour.a;
}

const std::vector<Bgra>& colourBars() {
    static const std::vector<Bgra> bars = {
        {255, 255, 255, 255}, {0, 255, 255, 255}, {255, 255, 0, 255}, {0, 255, 0, 255},
        {255, 0, 255, 255},   {0, 0, 255, 255},   {255, 0, 0, 255},   {0, 0, 0, 255},
    };
    return bars;
}

void paintBars(OwnedFrame& frame) {
    int width = 0;
    int height = 0;
    frame->GetSize(&width, &height);
    const int barWidth = width / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The cap gives leftover columns to the last bar: at width 20, columns 16 to 19 stay
            // black. Width must be at least 8, or barWidth is 0.
            setPixel(frame, x, y, colourBars()[std::min(x / barWidth, 7)]);
        }
    }
}

}  // namespace ImageTest
