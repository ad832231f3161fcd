/*
 * Turns mouse positions into changes of a crop rectangle held relative to the view's top-left
 * corner. Every position goes through TriggerMousePoint(): a hover step records the zone, the
 * mouse position and a copy of the crop as the anchor, and a drag step rebuilds the crop from that
 * anchor plus the whole offset since then. Because no step builds on the rounded or clamped edges
 * of the last one, a resized frame follows the mouse back after it hit a border. A press must
 * therefore be preceded by a hover step, which TriggerMouseDown() sees to itself. GetCropRect()
 * and SetCropRect() are inverse mappings between this space and another.
 */
#include "CCropRect.h"

#include <QDebug>
#include <cmath>

namespace {

constexpr float kCentre = 0.5f;

// The comparisons are negated so that a NaN edge counts as empty too, like zero size or swapped
// edges.
bool empty(const AVBased::RectF& r) {
    return !(r.right - r.left > 0.0f) || !(r.bottom - r.top > 0.0f);
}

}  // namespace

// The start size is not zero, so the first SetViewRect() scales a full crop to a full crop: a
// right edge of 320 times 640 / 320 gives 640.
CCropRect::CCropRect() {
    AVBased::RectF view;
    view.right = 320.0f;
    view.bottom = 240.0f;
    Reset(view);
}

CCropRect::CCropRect(const AVBased::RectF& view) {
    Reset(view);
}

void CCropRect::Reset(const AVBased::RectF& view) {
    // The view has to be stored first, since viewWidth() and viewHeight() on the next line read
    // it.
    m_view = view;
    m_crop = {0.0f, 0.0f, viewWidth(), viewHeight()};
    // Editing is off again after a reset; until SetEditable(true) a press starts no drag.
    m_bEditable = false;
    m_bDragging = false;
    m_zone = ZONE_NONE;
    m_bButtonDown = false;
    m_bRatioLocked = false;
    m_anchorCrop = m_crop;
    m_anchorX = m_anchorY = 0.0f;
    m_ratioWidth = m_ratioHeight = 0.0f;
}

// True only sets the flag: a drag step also needs the button to be down.
void CCropRect::SetDragging(bool dragging) {
    m_bDragging = dragging;
    if (!dragging) {
        m_bButtonDown = false;
    }
}

bool CCropRect::GetHitZone(int& zone) const {
    // zone is written even when the result is false; it is then ZONE_NONE.
    zone = m_zone;
    return m_zone != ZONE_NONE;
}

void CCropRect::TriggerMousePoint(float x, float y, bool edges, bool keepRatio) {
    qDebug("%s %d", Q_FUNC_INFO, __LINE__);
    const float px = x - m_view.left;
    const float py = y - m_view.top;
    // Both flags are needed. m_bDragging stays set after a release, and a press outside the frame
    // sets only m_bButtonDown; in both cases the mouse goes on hovering. While a drag lasts no
    // hover step runs, so the anchor stays where the press left it.
    if (m_bButtonDown && m_bDragging) {
        dragStep(px - m_anchorX, py - m_anchorY, keepRatio);
    } else {
        hoverStep(px, py, edges);
    }
}

void CCropRect::TriggerMouseDown(bool pressed, float x, float y, bool edges, bool keepRatio) {
    qDebug("%s %d", Q_FUNC_INFO, __LINE__);
    // Runs before the flags change. On a press it is normally a hover step that fixes the zone and
    // the anchor at this very point; on a release it is the last drag step, to the release
    // position.
    TriggerMousePoint(x, y, edges, keepRatio);
    if (pressed) {
        // The ratio is measured at the press, unless the last drag kept it. Several such drags in
        // a row thus share the first ratio, say 200 to 100, even if the minimum size bent the
        // shape in between.
        if (!m_bRatioLocked) {
            m_ratioWidth = m_crop.right - m_crop.left;
            m_ratioHeight = m_crop.bottom - m_crop.top;
        }
        m_bButtonDown = true;
        m_bDragging = m_zone != ZONE_NONE && m_bEditable;
    } else {
        m_bButtonDown = false;
    }
}

void CCropRect::hoverStep(float px, float py, bool edges) {
    m_anchorX = px;
    m_anchorY = py;
    m_anchorCrop = m_crop;
    const Edges& c = m_crop;
    const float dT = std::fabs(py - c.top);
    const float dB = std::fabs(py - c.bottom);
    const float dL = std::fabs(px - c.left);
    const float dR = std::fabs(px - c.right);
    // The two distances add up to exactly the height when the point lies between the edges, and to
    // more outside. With top 20 and bottom 100, y = 50 gives 30 + 50 = 80, inside; y = 110 gives
    // 90 + 10 = 100, outside.
    const bool rows = dT + dB <= c.bottom - c.top;
    const bool columns = dL + dR <= c.right - c.left;
    const float near = kHandleDistance;
    // The order of the tests decides. Corners come before edges, because a point near two edges
    // would otherwise count as one of them. Left comes before right: in a crop 10 wide the middle
    // is 5 from both sides, and left wins.
    if (!edges) {
        m_zone = rows && columns ? ZONE_INSIDE : ZONE_NONE;
    } else if (dT < near && dL < near) {
        m_zone = ZONE_TOP_LEFT;
    } else if (dT < near && dR < near) {
        m_zone = ZONE_TOP_RIGHT;
    } else if (dB < near && dL < near) {
        m_zone = ZONE_BOTTOM_LEFT;
    } else if (dB < near && dR < near) {
        m_zone = ZONE_BOTTOM_RIGHT;
    } else if (dL < near && rows) {
        m_zone = ZONE_LEFT;
    } else if (dR < near && rows) {
        m_zone = ZONE_RIGHT;
    } else if (dT < near && columns) {
        m_zone = ZONE_TOP;
    } else if (dB < near && columns) {
        m_zone = ZONE_BOTTOM;
    } else if (rows && columns) {
        m_zone = ZONE_INSIDE;
    } else {
        m_zone = ZONE_NONE;
    }
}

void CCropRect::dragStep(float dx, float dy, bool keepRatio) {
    // Remembered for the next press, which measures a new ratio only after a drag that did not
    // keep it.
    m_bRatioLocked = keepRatio;
    switch (m_zone) {
        case ZONE_LEFT:
            dragLeftOrRight(dx, false, keepRatio);
            break;
        case ZONE_RIGHT:
            dragLeftOrRight(dx, true, keepRatio);
            break;
        case ZONE_TOP:
            dragTopOrBottom(dy, false, keepRatio);
            break;
        case ZONE_BOTTOM:
            dragTopOrBottom(dy, true, keepRatio);
            break;
        case ZONE_TOP_LEFT:
        case ZONE_TOP_RIGHT:
        case ZONE_BOTTOM_LEFT:
        case ZONE_BOTTOM_RIGHT:
            dragCorner(dx, dy, keepRatio);
            break;
        case ZONE_INSIDE:
            dragMove(dx, dy);
            break;
        default:
            break;
    }
}

namespace {

// Fits the pair lo..hi into 0..extent; when it does not fit, correct()
// moves the dragged edge back so that the kept ratio holds.
template <class Correct>
void fitPair(float& lo, float& hi, float extent, Correct correct) {
    // Too far at the high end: the pair slides back with its length unchanged, so 80..130 in an
    // extent of 120 becomes 70..120. lo is computed first because it needs the old hi.
    if (lo >= 0.0f && hi > extent) {
        lo = extent - (hi - lo);
        hi = extent;
        if (lo < 0.0f) {
            lo = 0.0f;
            correct();
        }
    } else if (lo < 0.0f && hi <= extent) {
        // The mirror case: -10..40 becomes 0..50. hi has to be moved before lo is overwritten.
        hi = hi - lo;
        lo = 0.0f;
        if (hi > extent) {
            hi = extent;
            correct();
        }
    } else if (lo < 0.0f && hi > extent) {
        lo = 0.0f;
        hi = extent;
        correct();
    }
}

// Keeps lo..hi at least kMinimumSize, centred on the anchor's pair, inside
// 0..extent.
void minimumPair(float& lo, float& hi, float anchorLo, float anchorHi, float extent) {
    const float minimum = CCropRect::kMinimumSize;
    if (hi - lo < minimum) {
        // The size is taken evenly around the anchor's middle: an anchor of 40..80 gives 55..65.
        // This also repairs a pair whose edges have crossed.
        lo = (anchorLo + anchorHi - minimum) * kCentre;
        hi = (anchorLo + anchorHi + minimum) * kCentre;
        if (hi > extent) {
            hi = extent;
            lo = extent - minimum;
        }
        if (lo < 0.0f) {
            lo = 0.0f;
            hi = minimum;
        }
    }
}

}  // namespace

void CCropRect::dragLeftOrRight(float dx, bool right, bool keepRatio) {
    const Edges& a = m_anchorCrop;
    Edges& c = m_crop;
    const float vw = viewWidth();
    const float vh = viewHeight();
    if (!right) {
        c.left = a.left + dx;
        if (c.left > c.right - kMinimumSize) {
            c.left = c.right - kMinimumSize;
        }
        if (c.left < 0.0f) {
            c.left = 0.0f;
            // dx is cut to the distance really moved, because the height is derived from it below.
            // With the anchor's left at 30 and dx = -50, only -30 counts.
            dx = -a.left;
        }
    } else {
        c.right = a.right + dx;
        if (c.right < c.left + kMinimumSize) {
            c.right = c.left + kMinimumSize;
        }
        if (c.right > vw) {
            c.right = vw;
            dx = vw - a.right;
        }
    }
    if (!keepRatio || m_ratioWidth == 0.0f || m_ratioHeight == 0.0f) {
        return;
    }
    // Half of the height change, as top and bottom share it. For a ratio of 200 to 100, moving the
    // right edge by 40 gives 100 * 40 / 400 = 10 on each side, 20 in all.
    const float h = m_ratioHeight * dx / (2.0f * m_ratioWidth);
    // The most the width can grow at this ratio: the free height above and below the anchor,
    // turned into width. With 140 free and 200 to 100 that is 280. fitPair() uses it once the
    // height fills the view.
    const float spare = ((vh - a.bottom) + a.top) * m_ratioWidth / m_ratioHeight;
    if (!right) {
        c.top = a.top + h;
        c.bottom = a.bottom - h;
        fitPair(c.top, c.bottom, vh, [&] { c.left = a.left - spare; });
    } else {
        c.bottom = a.bottom + h;
        c.top = a.top - h;
        fitPair(c.top, c.bottom, vh, [&] { c.right = a.right + spare; });
    }
    // Comes last and does not look at the ratio: the minimum size goes before it.
    minimumPair(c.top, c.bottom, a.top, a.bottom, vh);
}

void CCropRect::dragTopOrBottom(float dy, bool bottom, bool keepRatio) {
    const Edges& a = m_anchorCrop;
    Edges& c = m_crop;
    const float vw = viewWidth();
    const float vh = viewHeight();
    if (!bottom) {
        c.top = a.top + dy;
        if (c.top > c.bottom - kMinimumSize) {
            c.top = c.bottom - kMinimumSize;
        }
        if (c.top < 0.0f) {
            c.top = 0.0f;
            dy = -a.top;
        }
    } else {
        c.bottom = a.bottom + dy;
        if (c.bottom < c.top + kMinimumSize) {
            c.bottom = c.top + kMinimumSize;
        }
        if (c.bottom > vh) {
            c.bottom = vh;
            // As for the left and right edges, only the distance up to the border may feed the
            // width below.
            dy = vh - a.bottom;
        }
    }
    if (!keepRatio || m_ratioWidth == 0.0f || m_ratioHeight == 0.0f) {
        return;
    }
    // Half of the width change: for a ratio of 200 to 100, moving the bottom by 20 widens the crop
    // by 20 on each side.
    const float w = m_ratioWidth * dy / (2.0f * m_ratioHeight);
    const float spare = ((vw - a.right) + a.left) * m_ratioHeight / m_ratioWidth;
    if (!bottom) {
        c.left = a.left + w;
        c.right = a.right - w;
        fitPair(c.left, c.right, vw, [&] { c.top = a.top - spare; });
    } else {
        c.right = a.right + w;
        c.left = a.left - w;
        fitPair(c.left, c.right, vw, [&] { c.bottom = a.bottom + spare; });
    }
    minimumPair(c.left, c.right, a.left, a.right, vw);
}

// The corner opposite the dragged one stays in place. With a kept ratio, the mouse axis that gives
// the larger crop leads and the other offset is derived from it; a zero ratio side switches this
// off, since it would be a divisor.
void CCropRect::dragCorner(float dx, float dy, bool keepRatio) {
    const Edges& a = m_anchorCrop;
    Edges& c = m_crop;
    const float vw = viewWidth();
    const float vh = viewHeight();
    const float rW = m_ratioWidth;
    const float rH = m_ratioHeight;
    const bool k = keepRatio && rW != 0.0f && rH != 0.0f;
    const float minimum = kMinimumSize;
    switch (m_zone) {
        case ZONE_TOP_LEFT:
            if (k) {
                // For 200 to 100 with dx = -10 and dy = -20, -4000 <= -1000 holds, so dx becomes
                // -40 and the crop grows by 40 by 20.
                if (rW * dy <= rH * dx) {
                    dx = rW * dy / rH;
                } else {
                    dy = rH * dx / rW;
                }
            }
            c.top = a.top + dy;
            c.left = a.left + dx;
            // Each axis is held to the minimum by itself, so the ratio may give way in a very
            // small crop.
            if (c.top > c.bottom - minimum)
                c.top = c.bottom - minimum;
            if (c.left > c.right - minimum)
                c.left = c.right - minimum;
            // The second border check may correct the first. With right 150, bottom 100 and 200 to
            // 100, top 0 asks for left = 150 - 200 = -50; left then becomes 0 and top 100 - 75 =
            // 25.
            if (c.top < 0.0f) {
                c.top = 0.0f;
                if (k)
                    c.left = c.right - rW * c.bottom / rH;
            }
            if (c.left < 0.0f) {
                c.left = 0.0f;
                if (k)
                    c.top = c.bottom - rH * c.right / rW;
            }
            break;
        case ZONE_TOP_RIGHT:
            if (k) {
                // At this corner the crop grows with dx positive and dy negative, hence the minus
                // signs.
                if (rW * dy <= -rH * dx) {
                    dx = -rW * dy / rH;
                } else {
                    dy = -rH * dx / rW;
                }
            }
            c.top = a.top + dy;
            c.right = a.right + dx;
            if (c.top > c.bottom - minimum)
                c.top = c.bottom - minimum;
            if (c.right < c.left + minimum)
                c.right = c.left + minimum;
            if (c.top < 0.0f) {
                c.top = 0.0f;
                if (k)
                    c.right = c.left + rW * c.bottom / rH;
            }
            if (c.right > vw) {
                c.right = vw;
                if (k)
                    c.top = c.bottom - rH * (vw - c.left) / rW;
            }
            break;
        case ZONE_BOTTOM_LEFT:
            if (k) {
                if (-rW * dy <= rH * dx) {
                    dx = -rW * dy / rH;
                } else {
                    dy = -rH * dx / rW;
                }
            }
            c.bottom = a.bottom + dy;
            c.left = a.left + dx;
            if (c.bottom < c.top + minimum)
                c.bottom = c.top + minimum;
            if (c.left > c.right - minimum)
                c.left = c.right - minimum;
            if (c.bottom > vh) {
                c.bottom = vh;
                if (k)
                    c.left = c.right - rW * (vh - c.top) / rH;
            }
            if (c.left < 0.0f) {
                c.left = 0.0f;
                if (k)
                    c.bottom = c.top + rH * c.right / rW;
            }
            break;
        case ZONE_BOTTOM_RIGHT:
            if (k) {
                if (rH * dx <= rW * dy) {
                    dx = rW * dy / rH;
                } else {
                    dy = rH * dx / rW;
                }
            }
            c.bottom = a.bottom + dy;
            c.right = a.right + dx;
            if (c.bottom < c.top + minimum)
                c.bottom = c.top + minimum;
            if (c.right < c.left + minimum)
                c.right = c.left + minimum;
            if (c.right > vw) {
                c.right = vw;
                if (k)
                    c.bottom = c.top + rH * (vw - c.left) / rW;
            }
            // Has to follow the right border's check, which may push the bottom too far. From a
            // top-left corner at 100, 100 in a 320 by 240 view and a ratio of 1 to 1, right 320
            // gives bottom 320; this cuts it to 240 and right to 240.
            if (c.bottom > vh) {
                c.bottom = vh;
                if (k)
                    c.right = c.left + rW * (vh - c.top) / rH;
            }
            break;
        default:
            break;
    }
}

void CCropRect::dragMove(float dx, float dy) {
    const Edges& a = m_anchorCrop;
    Edges& c = m_crop;
    // The size comes from the crop before this step, the position from the anchor.
    const Edges before = c;
    const float w0 = before.right - before.left;
    const float h0 = before.bottom - before.top;
    const float vw = viewWidth();
    const float vh = viewHeight();
    c.left = a.left + dx;
    c.right = a.right + dx;
    c.top = a.top + dy;
    c.bottom = a.bottom + dy;
    // A border stops only a crop that was within it before the step; one that SetCropRect() placed
    // across it can still be moved. With left 20, width 100 and dx = -50, the crop stops at 0..100
    // and keeps its size.
    if (c.left < 0.0f && before.left >= 0.0f) {
        c.left = 0.0f;
        c.right = w0;
    }
    if (c.top < 0.0f && before.top >= 0.0f) {
        c.top = 0.0f;
        c.bottom = h0;
    }
    if (c.right > vw && before.right <= vw) {
        c.right = vw;
        c.left = vw - w0;
    }
    if (c.bottom > vh && before.bottom <= vh) {
        c.bottom = vh;
        c.top = vh - h0;
    }
}

void CCropRect::GetCropRect(AVBased::RectF& out, const AVBased::RectF* reference) const {
    if (reference == nullptr) {
        out.left = m_crop.left + m_view.left;
        out.right = m_crop.right + m_view.left;
        out.top = m_crop.top + m_view.top;
        out.bottom = m_crop.bottom + m_view.top;
        return;
    }
    const float vw = viewWidth();
    const float vh = viewHeight();
    if (!(vw > 0.0f) || !(vh > 0.0f)) {
        // No picture yet: nothing was cropped from it.
        out = *reference;
        return;
    }
    const float rw = reference->right - reference->left;
    const float rh = reference->bottom - reference->top;
    // A crop edge at 80 in a view 320 wide becomes 480 in a reference 1920 wide. out must not be
    // the same object as *reference, because reference->left is read again after out.left is
    // written.
    out.left = reference->left + rw * m_crop.left / vw;
    out.right = reference->left + rw * m_crop.right / vw;
    out.top = reference->top + rh * m_crop.top / vh;
    out.bottom = reference->top + rh * m_crop.bottom / vh;
}

void CCropRect::SetCropRect(const AVBased::RectF& rect, const AVBased::RectF* reference) {
    // Its width and height are divisors below.
    if (reference != nullptr && empty(*reference)) {
        return;
    }
    // The next press then measures the ratio of the rectangle set here.
    m_bRatioLocked = false;
    if (reference != nullptr) {
        const float vw = viewWidth();
        const float vh = viewHeight();
        const float rw = reference->right - reference->left;
        const float rh = reference->bottom - reference->top;
        // The inverse of GetCropRect(): 480 of 1920 becomes 80 in a view 320 wide.
        m_crop.left = vw * (rect.left - reference->left) / rw;
        m_crop.right = vw * (rect.right - reference->left) / rw;
        m_crop.top = vh * (rect.top - reference->top) / rh;
        m_crop.bottom = vh * (rect.bottom - reference->top) / rh;
    } else {
        m_crop.left = rect.left - m_view.left;
        m_crop.right = rect.right - m_view.left;
        m_crop.top = rect.top - m_view.top;
        m_crop.bottom = rect.bottom - m_view.top;
    }
    // Only the size is enforced here; the edges are not held to the view.
    if (m_crop.bottom < m_crop.top + kMinimumSize) {
        m_crop.bottom = m_crop.top + kMinimumSize;
    }
    if (m_crop.right < m_crop.left + kMinimumSize) {
        m_crop.right = m_crop.left + kMinimumSize;
    }
}

void CCropRect::SetViewRect(const AVBased::RectF& view) {
    m_bRatioLocked = false;
    // The old size has to be read before m_view is replaced at the end.
    const float oldWidth = viewWidth();
    const float oldHeight = viewHeight();
    const float newWidth = view.right - view.left;
    const float newHeight = view.bottom - view.top;
    if (!(oldWidth > 0.0f) || !(oldHeight > 0.0f)) {
        // Nothing to scale from: the crop takes the whole new picture.
        m_crop = {0.0f, 0.0f, newWidth, newHeight};
    } else {
        // Only the size counts: a view that merely moved gives a factor of 1, as the crop is
        // relative to its corner. From 320 to 640 wide, 80..160 becomes 160..320. An empty new
        // view shrinks the crop to nothing, and the next call then takes the whole picture.
        m_crop.left *= newWidth / oldWidth;
        m_crop.right *= newWidth / oldWidth;
        m_crop.top *= newHeight / oldHeight;
        m_crop.bottom *= newHeight / oldHeight;
    }
    m_view = view;
}
