// CCropRect: the geometry behind the interactive crop frame of the editor's
// original preview. It knows the rectangle in which the picture is drawn
// inside the player widget (the view rectangle) and the crop rectangle
// inside it (in view units, relative to the view's top-left corner); it
// turns mouse positions into hit zones, moves or resizes the crop while a
// button is held (inside the picture, at least kMinimumSize units wide and
// high, optionally keeping its width-to-height ratio), and converts the
// crop to and from any other coordinate space, such as the source's pixels.
//
// Rectangles are edge rectangles: left, top, right, bottom.
//
// Owned by its PlayerView. No lock of its own: mouse handling and the
// setters run in the GUI thread (the view guards the reads of the frame
// thread).
#pragma once

#include "AVBased/videodriver.h"

class CCropRect {
public:
    // Hit zones of a hover step.
    enum Zone : short {
        ZONE_NONE = 0,
        ZONE_LEFT = 1,
        ZONE_TOP_LEFT = 2,
        ZONE_TOP = 3,
        ZONE_TOP_RIGHT = 4,
        ZONE_RIGHT = 5,
        ZONE_BOTTOM_LEFT = 6,
        ZONE_BOTTOM = 7,
        ZONE_BOTTOM_RIGHT = 8,
        ZONE_INSIDE = 9,
    };
    // A point strictly closer than this to an edge is on it.
    static constexpr float kHandleDistance = 6.0f;
    static constexpr float kMinimumSize = 10.0f;

    // View and crop (0, 0, 320, 240).
    CCropRect();
    // The crop covers the whole view.
    explicit CCropRect(const AVBased::RectF& view);
    virtual ~CCropRect() = default;

    // Construction again over view, without a new object.
    void Reset(const AVBased::RectF& view);

    // One mouse position in widget coordinates: a drag step while the
    // button is down on a zone, a hover step (anchor and zone) otherwise.
    // Without edges a hover only tells the inside from the outside.
    void TriggerMousePoint(float x, float y, bool edges, bool keepRatio);
    // A press (pressed true) or a release at a position.
    void TriggerMouseDown(bool pressed, float x, float y, bool edges, bool keepRatio);

    // The zone of the last hover step; whether it is not ZONE_NONE.
    bool GetHitZone(int& zone) const;
    bool HasHitZone() const { return m_zone != ZONE_NONE; }

    // The crop in reference's coordinates (the view's picture mapped onto
    // reference), or in widget coordinates without one. An empty view maps
    // to the whole reference.
    void GetCropRect(AVBased::RectF& out, const AVBased::RectF* reference) const;
    // Sets the crop from a rectangle in reference's coordinates (or widget
    // coordinates); it grows to at least kMinimumSize to the right and
    // down. An empty reference changes nothing.
    void SetCropRect(const AVBased::RectF& rect, const AVBased::RectF* reference);
    // The picture moved or changed size: the crop follows proportionally.
    // After an empty view the crop becomes the whole new view.
    void SetViewRect(const AVBased::RectF& view);
    void GetViewRect(AVBased::RectF& out) const { out = m_view; }

    void SetEditable(bool editable) { m_bEditable = editable; }
    bool IsEditable() const { return m_bEditable; }
    // False also releases the button.
    void SetDragging(bool dragging);
    bool IsDragging() const { return m_bDragging; }
    bool IsButtonDown() const { return m_bButtonDown; }

private:
    struct Edges {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };

    float viewWidth() const { return m_view.right - m_view.left; }
    float viewHeight() const { return m_view.bottom - m_view.top; }
    void hoverStep(float px, float py, bool edges);
    void dragStep(float dx, float dy, bool keepRatio);
    void dragLeftOrRight(float dx, bool right, bool keepRatio);
    void dragTopOrBottom(float dy, bool bottom, bool keepRatio);
    void dragCorner(float dx, float dy, bool keepRatio);
    void dragMove(float dx, float dy);

    AVBased::RectF m_view;
    Edges m_crop;
    bool m_bEditable = false;
    bool m_bDragging = false;
    short m_zone = ZONE_NONE;
    bool m_bButtonDown = false;
    bool m_bRatioLocked = false;
    Edges m_anchorCrop;
    float m_anchorX = 0.0f;
    float m_anchorY = 0.0f;
    float m_ratioWidth = 0.0f;
    float m_ratioHeight = 0.0f;
};
