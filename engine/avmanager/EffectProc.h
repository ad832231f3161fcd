// The processing objects of IAVManager::CreateAVProc for the named effects
// of the effect registry: each applies its effect to single raw video
// frames through the registry's filter description (PictureFilter of
// engine/common), the description the converter renders with, so the
// editor's preview shows what the output will be.
//
// Properties are the effect's parameters (text values as the timeline
// takes them; a value the registry refuses is refused by SetProperty with
// ERR_BAD_PARAM and leaves the property unchanged). Process answers a frame
// of the object's own, in the given frame's pixel format, valid until the
// next Process or Release; ProcessInPlace writes the result over the given
// frame and refuses (ERR_BAD_PARAM) an effect that would change the
// picture's size (a quarter turn of a picture that is not square).
//
// One thread at a time (the editor's player thread). Failures follow the
// convention of avbase_types.h.
#pragma once

#include <memory>
#include <string>

#include "AVBased/avproc.h"
#include "PictureFilter.h"
#include "VideoFrame.h"
#include "avbase_cbaseavproc.h"

namespace stelvor {

class EffectProc final : public AVBased::CBaseAVProc, public AVBased::IAVFrameProc {
public:
    // name must be a renderable effect of the registry. Throws
    // CBaseException ERR_NOT_FOUND otherwise (with the registry's reason).
    explicit EffectProc(const char* name);

    void* GetInterface(const char* name) override { return CBaseAVProc::GetInterface(name); }
    void Release() override { delete this; }
    int GetFirstCode() const override { return CBaseAVProc::GetFirstCode(); }
    int GetSecondCode() const override { return CBaseAVProc::GetSecondCode(); }
    const char* GetName() const override { return CBaseAVProc::GetName(); }
    bool SetProperty(const char* name, const char* value) override;
    const char* GetProperty(const char* name, int* type) override {
        return CBaseAVProc::GetProperty(name, type);
    }
    ::IStrings* GetPropertyNames() override { return CBaseAVProc::GetPropertyNames(); }

    bool Seek(uint32_t timeMs) override;
    AVBased::IRawVideoFrame* Process(const AVBased::AVProcFrameOption* option, uint32_t flags,
                                     AVBased::IRawVideoFrame* frame) override;
    bool ProcessInPlace(const AVBased::AVProcFrameOption* option, uint32_t flags,
                        AVBased::IRawVideoFrame* frame) override;

    // The filter description the object applies with its present
    // properties.
    std::string description();

private:
    std::unique_ptr<enginecommon::VideoFrame> apply(uint32_t flags, AVBased::IRawVideoFrame* frame);

    std::string effect_;
    enginecommon::PictureFilter filter_;
    std::unique_ptr<enginecommon::VideoFrame> output_;
};

}  // namespace stelvor
