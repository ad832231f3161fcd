/*
 * Draws layers over video frames by handing the frame's planes to a LayerCompositor. A text layer
 * also has an entry in texts_, which maps its layer id to its HTML source, so adding and removing
 * a layer must keep both sides in step. Before each drawing, a source whose version has changed
 * hands its new picture to the compositor. Process works on a copy that output_ keeps,
 * ProcessInPlace on the caller's frame; both take the time from the frame itself.
 */
#include "CompositeProc.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include "EngineBoundary.h"
#include "PictureView.h"

namespace stelvor {

CompositeProc::CompositeProc() : CBaseAVProc(AVBased::AVPROC_VIDEO_COMPOSITE, 0, 0) {
    AddInterface(AVBased::AVPROC_INTERFACE_COMPOSITE, static_cast<AVBased::IAVComposite*>(this));
}

CompositeProc::~CompositeProc() = default;

bool CompositeProc::Seek(uint32_t timeMs) {
    return ENGINE_BOUNDARY(false, [&] {
        compositor_.seek(timeMs);
        succeeded();
        return true;
    });
}

// Compares version numbers so that an unchanged text costs no new picture. shown starts at 0, so a
// source whose version is still 0 hands nothing over.
void CompositeProc::refreshTexts() {
    for (auto& [id, text] : texts_) {
        if (text.shown != text.source->version()) {
            compositor_.setPicture(id, text.source->picture());
            text.shown = text.source->version();
        }
    }
}

void CompositeProc::compose(AVBased::IRawVideoFrame* target,
                            const AVBased::AVProcFrameOption* option, int64_t timeMs) {
    refreshTexts();
    const enginecommon::PictureView view = enginecommon::ViewPicture(target);
    enginecomposite::TargetPicture picture;
    picture.avFormat = view.avFormat;
    picture.width = view.width;
    picture.height = view.height;
    // Only plane pointers and line sizes are copied, so the compositor draws straight into the
    // target's memory.
    for (int i = 0; i < enginecommon::kMaxPlanes; ++i) {
        picture.data[i] = view.data[i];
        picture.linesize[i] = view.linesize[i];
    }
    // Without an option record the frame's left top corner is at 0, 0 of the layers' coordinates.
    const int x = option ? option->x : 0;
    const int y = option ? option->y : 0;
    compositor_.compose(picture, timeMs, x, y);
}

AVBased::IRawVideoFrame* CompositeProc::Process(const AVBased::AVProcFrameOption* option,
                                                uint32_t, AVBased::IRawVideoFrame* frame) {
    return ENGINE_BOUNDARY(static_cast<AVBased::IRawVideoFrame*>(nullptr), [&] {
        requirePointer(frame);
        const enginecommon::PictureView source = enginecommon::ViewPicture(frame);
        std::unique_ptr<enginecommon::VideoFrame> copy =
            enginecommon::VideoFrame::allocate(source.pixelFormat, source.width, source.height);
        if (!copy) {
            TARVO_THROW(ERR_BAD_PARAM, "The frame's picture cannot be copied");
        }
        enginecommon::PictureView target = enginecommon::ViewPicture(copy.get());
        av_image_copy(target.data, target.linesize, const_cast<const uint8_t**>(source.data),
                      source.linesize,
                      static_cast<AVPixelFormat>(source.avFormat), source.width, source.height);
        // av_image_copy carries the pixels only; the frame's other attributes have to be taken
        // over separately.
        copy->copyAttributesFrom(frame);
        compose(copy.get(), option, frame->GetTimeStamp());
        // The result of the previous call is destroyed here, after the new picture is finished. If
        // a step above throws, output_ and the pointer handed out earlier stay as they were.
        output_ = std::move(copy);
        succeeded();
        return static_cast<AVBased::IRawVideoFrame*>(output_.get());
    });
}

bool CompositeProc::ProcessInPlace(const AVBased::AVProcFrameOption* option, uint32_t,
                                   AVBased::IRawVideoFrame* frame) {
    return ENGINE_BOUNDARY(false, [&] {
        requirePointer(frame);
        compose(frame, option, frame->GetTimeStamp());
        succeeded();
        return true;
    });
}

int CompositeProc::AddLayer(const char* url, const AVBased::OverlayItemInfo* placement) {
    return ENGINE_BOUNDARY(-1, [&] {
        requirePointer(url);
        requirePointer(placement);
        const int id = compositor_.addLayer(url, *placement);
        if (compositor_.isText(id)) {
            texts_[id].source = std::make_unique<HtmlTextSource>();
        }
        succeeded();
        return id;
    });
}

bool CompositeProc::RemoveLayer(int layerId) {
    return ENGINE_BOUNDARY(false, [&] {
        compositor_.removeLayer(layerId);
        // Does nothing for a picture or video layer. For a text it destroys the source, so a
        // pointer got from GetLayerSource must not be used afterwards.
        texts_.erase(layerId);
        succeeded();
        return true;
    });
}

bool CompositeProc::GetLayer(int layerId, AVBased::OverlayItemInfo* placement) {
    return ENGINE_BOUNDARY(false, [&] {
        requirePointer(placement);
        *placement = compositor_.placement(layerId);
        succeeded();
        return true;
    });
}

bool CompositeProc::SetLayer(int layerId, const AVBased::OverlayItemInfo* placement) {
    return ENGINE_BOUNDARY(false, [&] {
        requirePointer(placement);
        compositor_.setPlacement(layerId, *placement);
        succeeded();
        return true;
    });
}

AVBased::IAVSource* CompositeProc::GetLayerSource(int layerId) {
    return ENGINE_BOUNDARY(static_cast<AVBased::IAVSource*>(nullptr), [&] {
        compositor_.placement(layerId);  // refuses an unknown id
        const auto text = texts_.find(layerId);
        if (text == texts_.end()) {
            TARVO_THROW(ERR_NOT_FOUND, "Only text layers have a source of their own");
        }
        succeeded();
        // texts_ keeps the ownership; the caller borrows the source for as long as the layer
        // exists.
        return static_cast<AVBased::IAVSource*>(text->second.source.get());
    });
}

bool CompositeProc::RefreshLayer(int layerId) {
    return ENGINE_BOUNDARY(false, [&] {
        compositor_.placement(layerId);  // refuses an unknown id
        // Takes up every changed text, not just that of layerId; the id is only checked.
        refreshTexts();
        succeeded();
        return true;
    });
}

}  // namespace stelvor
