// The "VideoComposite" processing object of IAVManager::CreateAVProc: the
// watermark layers of the editor's preview over engine/composite's
// LayerCompositor, the code the converter draws its watermarks with.
//
// Layers (IAVComposite, AVPROC_INTERFACE_COMPOSITE) show a picture or video
// file, or a text (HTML_TEXT_LAYER_URL) whose source (GetLayerSource, an
// HtmlTextSource) takes the font tag through ISimpleHTMLRender; a changed
// text is taken up by RefreshLayer and, at the latest, by the next Process.
// Process draws every layer whose window holds the frame's time stamp over
// a copy of the frame (valid until the next Process or Release);
// ProcessInPlace draws over the frame itself. The option record's x and y
// place the frame in the layers' coordinates (layers at x, y land on the
// frame's left top corner). Seek positions video layers.
//
// A file that cannot be shown is refused by AddLayer with the reason (the
// other layers stay). One thread at a time; failures follow avbase_types.h.
#pragma once

#include <map>
#include <memory>

#include "AVBased/avproc.h"
#include "HtmlTextSource.h"
#include "LayerCompositor.h"
#include "VideoFrame.h"
#include "avbase_cbaseavproc.h"

namespace stelvor {

class CompositeProc final : public AVBased::CBaseAVProc,
                            public AVBased::IAVFrameProc,
                            public AVBased::IAVComposite {
public:
    CompositeProc();
    ~CompositeProc();

    void* GetInterface(const char* name) override { return CBaseAVProc::GetInterface(name); }
    void Release() override { delete this; }
    int GetFirstCode() const override { return CBaseAVProc::GetFirstCode(); }
    int GetSecondCode() const override { return CBaseAVProc::GetSecondCode(); }
    const char* GetName() const override { return CBaseAVProc::GetName(); }
    bool SetProperty(const char* name, const char* value) override {
        return CBaseAVProc::SetProperty(name, value);
    }
    const char* GetProperty(const char* name, int* type) override {
        return CBaseAVProc::GetProperty(name, type);
    }
    ::IStrings* GetPropertyNames() override { return CBaseAVProc::GetPropertyNames(); }

    bool Seek(uint32_t timeMs) override;
    AVBased::IRawVideoFrame* Process(const AVBased::AVProcFrameOption* option, uint32_t flags,
                                     AVBased::IRawVideoFrame* frame) override;
    bool ProcessInPlace(const AVBased::AVProcFrameOption* option, uint32_t flags,
                        AVBased::IRawVideoFrame* frame) override;

    int AddLayer(const char* url, const AVBased::OverlayItemInfo* placement) override;
    bool RemoveLayer(int layerId) override;
    bool GetLayer(int layerId, AVBased::OverlayItemInfo* placement) override;
    bool SetLayer(int layerId, const AVBased::OverlayItemInfo* placement) override;
    AVBased::IAVSource* GetLayerSource(int layerId) override;
    bool RefreshLayer(int layerId) override;

private:
    struct TextLayer {
        std::unique_ptr<HtmlTextSource> source;
        uint64_t shown = 0;  // the source's version the compositor has
    };

    void refreshTexts();
    void compose(AVBased::IRawVideoFrame* target, const AVBased::AVProcFrameOption* option,
                 int64_t timeMs);

    enginecomposite::LayerCompositor compositor_;
    std::map<int, TextLayer> texts_;
    std::unique_ptr<enginecommon::VideoFrame> output_;
};

}  // namespace stelvor
