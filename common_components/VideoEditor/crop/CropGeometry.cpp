/*
 * Keeps crop rectangles legal and converts them between widget space, source pixels and frame
 * margins. MinimumCropSize yields the smallest size that SettleCrop is to enforce, and
 * RatioOfIndex the ratio it fits a locked crop to. CropMargins can return negative or overlapping
 * margins, which SafeMargins then corrects. ToSource and ToWidget are inverse scalings through the
 * display rectangle, and neither limits its result to the picture.
 */
#include "CropGeometry.h"

#include <algorithm>
#include <cmath>

namespace CropGeometry {

namespace {

// Rounding that absorbs the float noise of edges mapped from the view.
constexpr double kWholeNudge = 0.01;

// The root is cut to an integer before the parity test: for 1080, sqrt(34560) is about 185.9, cut
// to 185 and raised to 186. A negative length counts as 0, which keeps the root defined.
float minimumSide(int across) {
    int side = static_cast<int>(std::sqrt(32.0 * std::max(across, 0)));
    if (side % 2 != 0) {
        ++side;
    }
    return static_cast<float>(side);
}

// An edge at 99.995 becomes 100, while one at 99.98 becomes 99.
double whole(double value) {
    return std::trunc(value + kWholeNudge);
}

}  // namespace

Size MinimumCropSize(int width, int height) {
    Size size;
    size.width = std::min(minimumSide(height), static_cast<float>(std::max(width, 0)));
    size.height = std::min(minimumSide(width), static_cast<float>(std::max(height, 0)));
    return size;
}

double RatioOfIndex(int index, double sourceWidth, double sourceHeight) {
    switch (index) {
        case 1:
            return 16.0 / 10.0;
        case 2:
            return 16.0 / 9.0;
        case 3:
            return 5.0 / 4.0;
        case 4:
            return 4.0 / 3.0;
        case 5:
            return 3.0 / 2.0;
        case 6:
            return 2.0;
        default:
            return sourceHeight > 0 ? sourceWidth / sourceHeight : 1.0;
    }
}

Box SettleCrop(const Box& crop, double sourceWidth, double sourceHeight, Size minimum, bool lock,
               int ratioIndex) {
    const double W = sourceWidth;
    const double H = sourceHeight;
    const double L = whole(crop.left);
    const double T = whole(crop.top);
    const double R = whole(crop.right);
    const double B = whole(crop.bottom);
    double width = R - L;
    double height = B - T;
    if (lock && H > 0) {
        const double ratio = RatioOfIndex(ratioIndex, W, H);
        // The shape of the source, not of the crop, decides which side gives way. A full 1920x1080
        // crop at 4:3 keeps its height of 1080 and gets a width of 1440.
        if (W / H > ratio) {
            width = height * ratio;
        } else {
            height = width / ratio;
        }
    }
    Box settled;
    // Left and top come first because the lower bounds of right and bottom build on them. Left
    // stops at W minus the minimum width, so left plus that minimum still fits in the picture.
    // These limits follow the ratio fit and override it.
    settled.left = std::max(std::min(L, W - minimum.width), 0.0);
    settled.top = std::max(std::min(T, H - minimum.height), 0.0);
    settled.right = std::max(std::min(L + width, W), settled.left + minimum.width);
    settled.bottom = std::max(std::min(T + height, H), settled.top + minimum.height);
    return settled;
}

Margins CropMargins(const Box& crop, int frameWidth, int frameHeight) {
    Margins m;
    m.left = static_cast<int>(std::trunc(crop.left));
    m.top = static_cast<int>(std::trunc(crop.top));
    m.right = static_cast<int>(std::trunc(frameWidth - crop.right));
    m.bottom = static_cast<int>(std::trunc(frameHeight - crop.bottom));
    return m;
}

Margins SafeMargins(const Margins& margins, int frameWidth, int frameHeight) {
    Margins m = margins;
    m.left = std::max(m.left, 0);
    m.top = std::max(m.top, 0);
    m.right = std::max(m.right, 0);
    m.bottom = std::max(m.bottom, 0);
    // In a frame 100 wide, margins of 70 and 50 overlap: left stays 70 and right becomes 29,
    // leaving one column. A frame of width 0 ends with both at 0.
    if (m.left + m.right >= frameWidth) {
        m.left = std::min(m.left, std::max(frameWidth - 1, 0));
        m.right = std::max(frameWidth - 1 - m.left, 0);
    }
    if (m.top + m.bottom >= frameHeight) {
        m.top = std::min(m.top, std::max(frameHeight - 1, 0));
        m.bottom = std::max(frameHeight - 1 - m.top, 0);
    }
    return m;
}

Box ToSource(const AVBased::RectF& widgetCrop, const AVBased::RectF& display, double sourceWidth,
             double sourceHeight) {
    const double dw = display.right - display.left;
    const double dh = display.bottom - display.top;
    Box box;
    // The negated comparisons also catch NaN, so an unusable display rectangle yields the whole
    // source instead of a division by zero.
    if (!(dw > 0) || !(dh > 0)) {
        box.right = sourceWidth;
        box.bottom = sourceHeight;
        return box;
    }
    box.left = (widgetCrop.left - display.left) * sourceWidth / dw;
    box.right = (widgetCrop.right - display.left) * sourceWidth / dw;
    box.top = (widgetCrop.top - display.top) * sourceHeight / dh;
    box.bottom = (widgetCrop.bottom - display.top) * sourceHeight / dh;
    return box;
}

AVBased::RectF ToWidget(const Box& crop, const AVBased::RectF& display, double sourceWidth,
                        double sourceHeight) {
    AVBased::RectF r = display;
    if (!(sourceWidth > 0) || !(sourceHeight > 0)) {
        return r;
    }
    const double dw = display.right - display.left;
    const double dh = display.bottom - display.top;
    r.left = static_cast<float>(display.left + dw * crop.left / sourceWidth);
    r.right = static_cast<float>(display.left + dw * crop.right / sourceWidth);
    r.top = static_cast<float>(display.top + dh * crop.top / sourceHeight);
    r.bottom = static_cast<float>(display.top + dh * crop.bottom / sourceHeight);
    return r;
}

}  // namespace CropGeometry
