// The watermark layers of one picture stream and their drawing: the one
// compositor behind the AV manager's "VideoComposite" processing object
// (the editor's preview) and the converter's watermarks (the output), so
// that both draw the same pixels.
//
// A layer shows a picture or video file (LayerMedia) or a text, whose
// picture its owner draws (TextPicture.h) and hands over with setPicture.
// Its placement (AVBased::OverlayItemInfo) gives, in pixels of the picture
// it is drawn on, the left top corner (either may be negative: the part
// outside is not drawn) and the size (NATURAL_SIZE or 0: the content's
// own; one side given keeps the content's shape), the transparency in
// percent (0 opaque, 100 invisible) and the time window in ms of the
// compositor's clock (the layer shows from startTimeMs to endTimeMs, -1
// to the end). A video layer plays from its window's start. Layers are
// drawn in the order they were added, each over the ones before.
//
// One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AVBased/avproc.h"
#include "PictureBlend.h"
#include "RgbaPicture.h"

namespace enginecomposite {

class LayerMedia;

class LayerCompositor {
public:
    LayerCompositor();
    ~LayerCompositor();
    LayerCompositor(const LayerCompositor&) = delete;
    LayerCompositor& operator=(const LayerCompositor&) = delete;

    // A new layer over the others; url is a file path (UTF-8) or
    // AVBased::HTML_TEXT_LAYER_URL for a text layer, which draws nothing
    // until its picture is set. Answers the layer's id (never reused).
    // Throws enginecommon::EngineError as LayerMedia does for a file that
    // cannot be shown, ERR_BAD_PARAM for an empty url.
    int addLayer(const std::string& url, const AVBased::OverlayItemInfo& placement);
    // Throws EngineError ERR_BAD_INDEX for an id that is no layer (also
    // for the other operations taking an id).
    void removeLayer(int id);
    AVBased::OverlayItemInfo placement(int id) const;
    void setPlacement(int id, const AVBased::OverlayItemInfo& placement);
    bool isText(int id) const;
    // The content of a text layer; ERR_BAD_PARAM for a file layer.
    void setPicture(int id, RgbaPicture picture);
    // The size the layer is drawn at now (0 x 0 for a text layer without
    // picture).
    void drawnSize(int id, int* width, int* height) const;
    bool empty() const { return layers_.empty(); }

    // Positions the video layers at timeMs of the clock.
    void seek(int64_t timeMs);
    // Draws every layer whose window holds timeMs over target, whose left
    // top corner lies at (originX, originY) of the layers' coordinates.
    // Throws EngineError ERR_BAD_PARAM for a target format CanBlendOnto
    // refuses (nothing is drawn then).
    void compose(const TargetPicture& target, int64_t timeMs, int originX = 0, int originY = 0);

private:
    struct Layer;

    Layer& find(int id);
    const Layer& find(int id) const;
    const RgbaPicture& sizedPicture(Layer& layer, int64_t timeMs, uint64_t* version);

    std::vector<std::unique_ptr<Layer>> layers_;
    int nextId_ = 1;
};

// The opacity (0 to 255) of a placement's transparency in percent.
int OpacityOf(const AVBased::OverlayItemInfo& placement);

// True when the placement's window holds timeMs.
bool ShowsAt(const AVBased::OverlayItemInfo& placement, int64_t timeMs);

}  // namespace enginecomposite
