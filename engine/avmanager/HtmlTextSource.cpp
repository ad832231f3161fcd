/*
 * Turns a font-tagged text into one RGB32 frame and serves it through the raw-source calls.
 * SetHTML draws and converts the picture before it replaces the old one, ReadFrame lends the
 * stored frame out and marks it delivered, and Seek or a new SetHTML clears that mark. Free
 * deletes the object only if the constructor that takes a LiveSources made it.
 */
#include "HtmlTextSource.h"

#include <cstring>

#include "AVBased/avbase_types.h"
#include "EngineBoundary.h"
#include "TextPicture.h"

namespace stelvor {

HtmlTextSource::HtmlTextSource(const LiveSources& liveSources) : deletedByFree_(true) {
    // The hold ends with the object, so the importer counts this source as alive until Free
    // deletes it.
    hold_.emplace(liveSources);
}

HtmlTextSource::HtmlTextSource() = default;

HtmlTextSource::~HtmlTextSource() = default;

void* HtmlTextSource::GetInterface(const char* name) {
    if (name != nullptr && std::strcmp(name, AVBased::AVPROC_INTERFACE_HTML_RENDER) == 0) {
        succeeded();
        // The cast picks the ISimpleHTMLRender base before the type is lost in void*; a plain this
        // could be another address.
        return static_cast<AVBased::ISimpleHTMLRender*>(this);
    }
    GetTarvoException()->Set(ERR_NO_INTERFACE, name ? name : "", __LINE__, __FILE__);
    return nullptr;
}

void HtmlTextSource::Free() {
    if (deletedByFree_) {
        delete this;
    }
}

bool HtmlTextSource::ReadFrame(AVBased::ReadFrameResult* result, int streamType, int) {
    return TARVO_BOUNDARY(false, [&] {
        requirePointer(result);
        if (streamType != AVBased::STREAM_TYPE_VIDEO) {
            TARVO_THROW(ERR_NOT_FOUND, "A text source has only a picture");
        }
        if (!frame_ || delivered_) {
            TARVO_THROW(ERR_END_OF_DATA, "End of file");
        }
        delivered_ = true;
        // Only lent: the frame dies with the next successful SetHTML or with the source.
        result->frame = frame_.get();
        result->audioFrame = nullptr;
        result->streamId = 0;
        result->timeStampMs = 0;
        result->keyFrame = true;
        result->status = AVBased::ReadFrameResult::STATUS_DELIVERED;
        succeeded();
        return true;
    });
}

bool HtmlTextSource::Seek(uint32_t) {
    delivered_ = false;
    succeeded();
    return true;
}

bool HtmlTextSource::SetHTML(const char* html) {
    return ENGINE_BOUNDARY(false, [&] {
        requirePointer(html);
        enginecomposite::RgbaPicture drawn = enginecomposite::DrawHtmlText(html);
        std::unique_ptr<enginecommon::VideoFrame> frame;
        if (!drawn.empty()) {
            frame = enginecommon::VideoFrame::allocate(AVBased::PIXEL_FORMAT_RGB32, drawn.width,
                                                       drawn.height);
            if (!frame) {
                TARVO_THROW(ERR_NO_MEMORY, "No memory for the text picture");
            }
            const enginecommon::VideoFrame::Plane& plane = frame->planes().front();
            for (int y = 0; y < drawn.height; ++y) {
                const uint8_t* rgba = drawn.row(y);
                // Rows lie pitch bytes apart, which need not equal width * 4.
                uint8_t* bgra = plane.data + static_cast<ptrdiff_t>(y) * plane.pitch;
                for (int x = 0; x < drawn.width; ++x, rgba += 4, bgra += 4) {
                    // Red and blue change places: RGBA 10, 20, 30, 255 is stored as 30, 20, 10,
                    // 255.
                    bgra[0] = rgba[2];
                    bgra[1] = rgba[1];
                    bgra[2] = rgba[0];
                    bgra[3] = rgba[3];
                }
            }
        }
        // The members change only from here on, so a throw above leaves the old picture, frame and
        // version together.
        picture_ = std::move(drawn);
        frame_ = std::move(frame);
        ++version_;
        delivered_ = false;
        succeeded();
        return true;
    });
}

}  // namespace stelvor
