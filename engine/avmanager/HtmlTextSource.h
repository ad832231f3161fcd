// The source of a text picture: what a "SimpleHTMLTextImporter" importer's
// CreateRawSource makes (the editor measures its text watermark with it)
// and what stands behind a text layer of the "VideoComposite" compositor.
// ISimpleHTMLRender::SetHTML takes the font tag (engine/composite's
// FontTag.h) and draws it at once (TextPicture.h); ReadFrame then delivers
// that picture once, as an RGB32 frame of the text's measured size, until
// the next Seek, which starts the reading over. An empty text gives no
// picture: ReadFrame reports the end of the data.
//
// A tag that cannot be read (a bad colour or size) is refused by SetHTML
// with the reason; the previous picture stays. Used by one thread at a time
// (the editor's player thread); failures follow avbase_types.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "AVBased/avproc.h"
#include "AVBased/avsource.h"
#include "LiveSources.h"
#include "RgbaPicture.h"
#include "VideoFrame.h"

namespace stelvor {

class HtmlTextSource final : public AVBased::IAVSource, public AVBased::ISimpleHTMLRender {
public:
    // A source of an importer (counted in liveSources; Free deletes it).
    explicit HtmlTextSource(const LiveSources& liveSources);
    // A source that a compositor keeps for a text layer (Free does
    // nothing; the compositor deletes it).
    HtmlTextSource();
    ~HtmlTextSource();
    HtmlTextSource(const HtmlTextSource&) = delete;
    HtmlTextSource& operator=(const HtmlTextSource&) = delete;

    void* GetInterface(const char* name) override;
    void Free() override;
    bool ReadFrame(AVBased::ReadFrameResult* result, int streamType, int streamId) override;
    bool Seek(uint32_t timeMs) override;
    bool SetHTML(const char* html) override;

    // The drawn text and a number that changes with it.
    const enginecomposite::RgbaPicture& picture() const { return picture_; }
    uint64_t version() const { return version_; }

private:
    std::optional<LiveSources::Hold> hold_;
    bool deletedByFree_ = false;
    enginecomposite::RgbaPicture picture_;
    uint64_t version_ = 0;
    std::unique_ptr<enginecommon::VideoFrame> frame_;
    bool delivered_ = false;
};

}  // namespace stelvor
