// Processing objects (effects, filters, the layer compositor) of the AV
// manager (libstelvor.so), configured by named text properties.
//
// A processing object is made by IAVManager::CreateAVProc, owned by the
// caller and released with Release. One thread at a time uses it (the editor
// runs it on the player's video thread). Failures follow the convention of
// avbase_types.h.
#pragma once

#include <cstdint>

#include "TarvoStrings.h"
#include "rawframe.h"

namespace AVBased {

class IAVSource;

// Processor names and their properties.
constexpr const char* AVPROC_BRIGHTNESS_CONTRAST = "brightness_contrast";
constexpr const char* AVPROC_PROP_BRIGHTNESS = "brightness";  // -100..100
constexpr const char* AVPROC_PROP_CONTRAST = "contrast";
constexpr const char* AVPROC_PROP_SATURATION = "saturation";
constexpr const char* AVPROC_GAUSS_BLUR = "simple_gauss_blur";
constexpr const char* AVPROC_LAPLACIAN_SHARPEN = "simple_laplacian_sharpen";
constexpr const char* AVPROC_GRAY = "gray";
constexpr const char* AVPROC_FLIP_COLOR = "flip_color";
constexpr const char* AVPROC_INVERT = "invert";
constexpr const char* AVPROC_AGED_FILM = "aged_film";
constexpr const char* AVPROC_REVERSE = "reverse";
constexpr const char* AVPROC_PROP_MIRROR = "mirror";      // "1" flips left to right
constexpr const char* AVPROC_PROP_VERTICAL = "vertical";  // "1" flips top to bottom
constexpr const char* AVPROC_ROTATE90 = "EffectNameRotate90X";
constexpr const char* AVPROC_PROP_ROTATE_DIRECTION = "Rotate90XDerection";  // "1" left, "2" right
// The 3D renderings of a 2D picture. The render effect takes a 3D output
// profile's options as they stand (profile.h): mode 0 none, 1 red/blue
// anaglyph, 2 red/green anaglyph, 3 side by side, 4 top and bottom; depth
// 0..100; "render_3d_swtich" "1" swaps the eyes; "render_3d_full" "1" keeps
// both views whole (twice the width or height) instead of halving them.
constexpr const char* AVPROC_3D_RENDER = "EffectName3DRenderEffect";
constexpr const char* AVPROC_PROP_RENDER_3D_DEPTH = "render_3d_depth";
constexpr const char* AVPROC_PROP_RENDER_3D_MODE = "render_3d_mode";
constexpr const char* AVPROC_PROP_RENDER_3D_SWITCH = "render_3d_swtich";
constexpr const char* AVPROC_PROP_RENDER_3D_FULL = "render_3d_full";
// The edit timeline's 2D-to-3D effect: the same renderings by type (1
// red/blue, 2 red/green, 3 side by side, 4 top and bottom, halved views).
constexpr const char* AVPROC_2D_TO_3D = "2D_3D_TransForm";
constexpr const char* AVPROC_PROP_2D_3D_DEPTH = "2d_3d_depth";  // 0..100, the editor's 20..100
constexpr const char* AVPROC_PROP_2D_3D_TYPE = "2d_3d_type";    // "1" .. "4"
constexpr const char* AVPROC_VIDEO_COMPOSITE = "VideoComposite";

// GetInterface names of processing objects and their layers.
constexpr const char* AVPROC_INTERFACE_COMPOSITE = "IAVComposite";
constexpr const char* AVPROC_INTERFACE_HTML_RENDER = "ISimpleHTMLRender";

// The layer URL of a text layer, whose content is set with
// ISimpleHTMLRender::SetHTML.
constexpr const char* HTML_TEXT_LAYER_URL = "SimpleHTMLTextImporter://";

// Property types reported by IAVProc::GetProperty.
enum AVProcPropertyType : int {
    AVPROC_PROPERTY_TEXT = 0,
    AVPROC_PROPERTY_DOUBLE = 1,
    AVPROC_PROPERTY_INT64 = 2,
    AVPROC_PROPERTY_INT32 = 3,
    AVPROC_PROPERTY_INT16 = 4,
};

// A processor with named, typed properties set from text.
class IAVProc {
public:
    // A further interface of the processor by exact name (not owned, valid
    // while the processor lives); null with ERR_NO_INTERFACE (message: the
    // name) when there is none, ERR_BAD_POINTER for a null name.
    virtual void* GetInterface(const char* name) = 0;
    // Deletes the processor.
    virtual void Release() = 0;
    virtual int GetFirstCode() const = 0;
    virtual int GetSecondCode() const = 0;
    virtual const char* GetName() const = 0;
    // Sets a property from text; false with ERR_NOT_FOUND for an unknown
    // name, ERR_BAD_POINTER for a null argument.
    virtual bool SetProperty(const char* name, const char* value) = 0;
    // The property's text, owned by the processor and valid until the
    // property is set again; writes its AVProcPropertyType through type when
    // that is not null. Null on failure (as SetProperty).
    virtual const char* GetProperty(const char* name, int* type) = 0;
    // A new list of every property name, in byte-wise ascending order, owned
    // by the caller (Release); null on failure.
    virtual ::IStrings* GetPropertyNames() = 0;
};

// The 16-byte option record of IAVFrameProc::Process: for a compositor, the
// position of the frame (the program always passes 0, 0); all zero for
// effects.
struct AVProcFrameOption {
    int16_t x = 0;
    int16_t y = 0;
    int32_t reserved[3] = {};
};

// A processor that works on raw video frames: every object that
// IAVManager::CreateAVProc makes.
class IAVFrameProc : public IAVProc {
public:
    // Flags value for compositors; effects pass 0.
    static constexpr uint32_t PROCESS_COMPOSITE = 0x80000000u;

    // Positions a time-based processor (a compositor showing a video layer)
    // at timeMs of the frames that follow.
    virtual bool Seek(uint32_t timeMs) = 0;
    // Processes frame into a new frame that belongs to the processor and
    // stays valid until its next Process or Release; the given frame is not
    // changed and stays the caller's. Null on failure.
    virtual IRawVideoFrame* Process(const AVProcFrameOption* option, uint32_t flags,
                                    IRawVideoFrame* frame) = 0;
    // Processes frame in place.
    virtual bool ProcessInPlace(const AVProcFrameOption* option, uint32_t flags,
                                IRawVideoFrame* frame) = 0;
};

// Placement of a watermark layer, shared by the compositor and the edit
// timeline's overlays. Pixels are those of the frame the layer is composed
// onto (after cropping).
struct OverlayItemInfo {
    // Size value meaning "the content's own size" (text layers).
    static constexpr uint16_t NATURAL_SIZE = 0xFFFF;
    // Placement at left/top with width/height.
    static constexpr int32_t PLACEMENT_AT_POSITION = 3;

    // The time window in ms: for the compositor of the time its frames
    // carry, for a timeline overlay of its item's source (the time the
    // editor's player shows). The layer shows from startTimeMs until
    // endTimeMs (-1: to the end); a video layer plays from startTimeMs.
    int32_t startTimeMs = 0;
    int32_t endTimeMs = -1;
    // 0 (opaque) to 100 (invisible), percent; applies over the content's
    // own transparency.
    int32_t transparency = 0;
    // 1 for a text layer; informative only: the layer URL decides what the
    // layer is.
    int32_t textLayer = 0;
    int32_t reserved2 = 0;  // carried unchanged
    int16_t left = 0;
    int16_t top = 0;
    int32_t reserved3 = 0;
    int32_t placement = PLACEMENT_AT_POSITION;
    // The drawn size; NATURAL_SIZE (or 0) takes the content's own, one side
    // given keeps the content's shape.
    uint16_t width = NATURAL_SIZE;
    uint16_t height = NATURAL_SIZE;
};

// The layer interface of a "VideoComposite" processor (AVPROC_INTERFACE_COMPOSITE).
class IAVComposite {
public:
    // Adds a layer showing a picture or video file (UTF-8 path) or, for
    // HTML_TEXT_LAYER_URL, a text; returns the layer id, -1 on failure.
    virtual int AddLayer(const char* url, const OverlayItemInfo* placement) = 0;
    virtual bool RemoveLayer(int layerId) = 0;
    // Writes the layer's placement into placement.
    virtual bool GetLayer(int layerId, OverlayItemInfo* placement) = 0;
    virtual bool SetLayer(int layerId, const OverlayItemInfo* placement) = 0;
    // The source behind a layer; its GetInterface(AVPROC_INTERFACE_HTML_RENDER)
    // gives the text renderer of a text layer. Owned by the compositor (never
    // freed by the caller), valid while the layer exists; null on failure.
    virtual IAVSource* GetLayerSource(int layerId) = 0;
    // Re-renders the layer's content after its source changed.
    virtual bool RefreshLayer(int layerId) = 0;
};

// Renders an HTML font tag into a transparent picture: a text layer of the
// compositor, or the source of a "SimpleHTMLTextImporter" importer (whose
// frames then have the size of the rendered text). The tag is
// <font size="N" color="#AARRGGBB" face="F" fontstyle="S">text</font>, the
// style S made of the words "italic", "bold", "underline" and "strikeline".
class ISimpleHTMLRender {
public:
    virtual bool SetHTML(const char* html) = 0;
};

}  // namespace AVBased
