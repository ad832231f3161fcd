// The editor's crop arithmetic, apart from the widgets: the smallest crop a
// source allows, the ratios of the ratio box, fitting a crop to a locked
// ratio inside the picture, and the margins a crop rectangle cuts off a
// frame. Pure functions; any thread.
#pragma once

#include "AVBased/videodriver.h"

namespace CropGeometry {

// A crop in source pixels, edges left, top, right, bottom.
struct Box {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;
};

// The smallest crop of a width x height source: the minimum width is
// trunc(sqrt(32 * height)) and the minimum height trunc(sqrt(32 * width)),
// each raised by one when odd, and neither more than the picture itself
// (so a tiny source can still be cropped to its whole picture).
Size MinimumCropSize(int width, int height);

// The ratio box's entries: 0 the source's own (W / H), then 16:10, 16:9,
// 5:4, 4:3, 3:2, 2:1.
constexpr int kRatioCount = 7;
// Width / height of entry index for a W x H source; the source's own for an
// index out of range.
double RatioOfIndex(int index, double sourceWidth, double sourceHeight);

// The crop as the crop controls settle it: the edges made whole (+0.01,
// cut toward zero), with lock the size fitted to the ratio (when the source
// is wider than the ratio the height stays and the width follows, otherwise
// the width stays and the height follows), then kept inside the picture and
// at least minimum in size.
Box SettleCrop(const Box& crop, double sourceWidth, double sourceHeight, Size minimum, bool lock,
               int ratioIndex);

// Whole-pixel margins a crop in source pixels cuts off a frameWidth x
// frameHeight frame (each cut toward zero): left, top, and the distances of
// the right and bottom edges from the frame's.
struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
Margins CropMargins(const Box& crop, int frameWidth, int frameHeight);
// The margins made safe for the frame: none negative, at least one pixel
// of picture left in each direction.
Margins SafeMargins(const Margins& margins, int frameWidth, int frameHeight);

// The crop of a widget-space rectangle of the picture drawn into display,
// mapped to source pixels (and back).
Box ToSource(const AVBased::RectF& widgetCrop, const AVBased::RectF& display, double sourceWidth,
             double sourceHeight);
AVBased::RectF ToWidget(const Box& crop, const AVBased::RectF& display, double sourceWidth,
                        double sourceHeight);

}  // namespace CropGeometry
