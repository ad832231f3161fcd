#include "PreviewGeometry.h"

#include <cmath>

namespace PreviewGeometry {

namespace {

constexpr double kCentre = 0.5;
constexpr double kFixedShape = 0.6;
constexpr double kTallest = 0.75;

float whole(double value) {
    return static_cast<float>(std::trunc(value));
}

float up(double value) {
    return static_cast<float>(std::ceil(value));
}

}  // namespace

OutputLayout LayoutOutput(double pw, double ph, double aspect, bool stretch, double cw, double ch) {
    OutputLayout out;
    Area& a = out.area;
    if (pw > 0 && ph / pw > aspect) {
        a.width = pw;
        a.height = pw * aspect;
    } else if (aspect > 0) {
        a.height = ph;
        a.width = ph / aspect;
    }
    a.x = (pw - a.width) * kCentre;
    a.y = (ph - a.height) * kCentre;

    Area& p = out.picture;
    if (stretch || !(cw > 0) || !(ch > 0) || !(a.height > 0)) {
        p = a;
    } else {
        if (cw / ch >= a.width / a.height) {
            p.width = a.width;
            p.height = ch * a.width / cw;
        } else {
            p.height = a.height;
            p.width = cw * a.height / ch;
        }
        p.x = (pw - p.width) * kCentre;
        p.y = (ph - p.height) * kCentre;
    }

    out.fill.left = whole(a.x);
    out.fill.top = whole(a.y);
    out.fill.right = up((a.width + pw) * kCentre);
    out.fill.bottom = up((a.height + ph) * kCentre);
    out.target.left = whole(p.x);
    out.target.top = whole(p.y);
    out.target.right = up(p.width) + whole(p.x);
    out.target.bottom = up(p.height) + whole(p.y);
    return out;
}

int PreviewHeight(int previewWidth, bool fixedShapeKind, double sourceWidth, double sourceHeight) {
    if (fixedShapeKind) {
        return static_cast<int>(kFixedShape * previewWidth);
    }
    if (!(sourceWidth > 0) || !(sourceHeight > 0)) {
        return static_cast<int>(kTallest * previewWidth);
    }
    const double ratio = sourceHeight / sourceWidth;
    if (ratio > kTallest) {
        return static_cast<int>(kTallest * previewWidth);
    }
    return static_cast<int>(ratio * previewWidth) + 1;
}

}  // namespace PreviewGeometry
