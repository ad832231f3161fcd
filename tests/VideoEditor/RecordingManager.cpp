/*
 * Wraps what a real AV manager creates in forwarding objects that append a line to a shared log
 * for the calls of interest and then hand back the inner result. CreateAVProc gives out a
 * RecordingProc, and asking that for the compositor interface gives a RecordingComposite, so layer
 * calls and processor calls land in one list in the order they happen. Both wrappers keep a
 * reference to the manager's own log, so the manager must outlive every object it handed out.
 * Plain queries such as GetLayer or GetProperty pass through without a line.
 */
#include "RecordingManager.h"

#include <memory>

#include "AVBased/avproc.h"

namespace {

// The layer interface of a compositor, each call written to the log.
class RecordingComposite : public AVBased::IAVComposite {
public:
    RecordingComposite(AVBased::IAVComposite* inner, std::vector<std::string>& log)
        : inner_(inner), log_(log) {}

    int AddLayer(const char* url, const AVBased::OverlayItemInfo* placement) override {
        // The inner call comes first because the line ends with the id it returns.
        const int id = inner_->AddLayer(url, placement);
        log_.push_back("add layer " + std::string(url ? url : "") + " -> " + std::to_string(id));
        return id;
    }
    bool RemoveLayer(int layerId) override {
        // Written before forwarding, so the line records the request whether or not the inner
        // compositor accepts it.
        log_.push_back("remove layer " + std::to_string(layerId));
        return inner_->RemoveLayer(layerId);
    }
    bool GetLayer(int layerId, AVBased::OverlayItemInfo* placement) override {
        return inner_->GetLayer(layerId, placement);
    }
    bool SetLayer(int layerId, const AVBased::OverlayItemInfo* placement) override {
        log_.push_back("set layer " + std::to_string(layerId) + " at " +
                       std::to_string(placement->left) + "," + std::to_string(placement->top) +
                       " size " + std::to_string(placement->width) + "x" +
                       std::to_string(placement->height));
        return inner_->SetLayer(layerId, placement);
    }
    AVBased::IAVSource* GetLayerSource(int layerId) override {
        return inner_->GetLayerSource(layerId);
    }
    bool RefreshLayer(int layerId) override {
        log_.push_back("refresh layer " + std::to_string(layerId));
        return inner_->RefreshLayer(layerId);
    }

private:
    // Borrowed from the wrapped processor, which owns it; nothing here frees it.
    AVBased::IAVComposite* inner_;
    std::vector<std::string>& log_;
};

class RecordingProc : public AVBased::IAVFrameProc {
public:
    RecordingProc(AVBased::IAVFrameProc* inner, std::string name, std::vector<std::string>& log)
        : inner_(inner), name_(std::move(name)), log_(log) {}

    void* GetInterface(const char* name) override {
        void* found = inner_->GetInterface(name);
        if (found != nullptr && std::string(name) == AVBased::AVPROC_INTERFACE_COMPOSITE) {
            // Built on the first request and reused, so repeated requests yield the same pointer.
            if (!composite_) {
                composite_ = std::make_unique<RecordingComposite>(
                    static_cast<AVBased::IAVComposite*>(found), log_);
            }
            // The result travels as void*, so it has to be converted to the interface type first:
            // the caller casts it straight back to IAVComposite*.
            return static_cast<AVBased::IAVComposite*>(composite_.get());
        }
        return found;
    }
    void Release() override {
        // Logged first, since name_ and log_ are gone after delete this. The compositor wrapper
        // dies here too, so a pointer got from GetInterface must not be used after Release.
        log_.push_back("release " + name_);
        inner_->Release();
        delete this;
    }
    int GetFirstCode() const override { return inner_->GetFirstCode(); }
    int GetSecondCode() const override { return inner_->GetSecondCode(); }
    const char* GetName() const override { return inner_->GetName(); }
    bool SetProperty(const char* name, const char* value) override {
        log_.push_back("set " + name_ + " " + name + "=" + value);
        return inner_->SetProperty(name, value);
    }
    const char* GetProperty(const char* name, int* type) override {
        return inner_->GetProperty(name, type);
    }
    ::IStrings* GetPropertyNames() override { return inner_->GetPropertyNames(); }
    bool Seek(uint32_t timeMs) override {
        log_.push_back("seek " + name_ + " " + std::to_string(timeMs));
        return inner_->Seek(timeMs);
    }
    AVBased::IRawVideoFrame* Process(const AVBased::AVProcFrameOption* option, uint32_t flags,
                                     AVBased::IRawVideoFrame* frame) override {
        log_.push_back("process " + name_);
        return inner_->Process(option, flags, frame);
    }
    bool ProcessInPlace(const AVBased::AVProcFrameOption* option, uint32_t flags,
                        AVBased::IRawVideoFrame* frame) override {
        // Run before logging because the outcome picks the wording: true gives "inplace reverse",
        // false "inplace refused reverse".
        const bool done = inner_->ProcessInPlace(option, flags, frame);
        log_.push_back(std::string(done ? "inplace " : "inplace refused ") + name_);
        return done;
    }

private:
    AVBased::IAVFrameProc* inner_;
    std::string name_;
    std::vector<std::string>& log_;
    std::unique_ptr<RecordingComposite> composite_;
};

}  // namespace

AVBased::IAVFrameProc* RecordingManager::CreateAVProc(const char* name) {
    AVBased::IAVFrameProc* inner = real_->CreateAVProc(name);
    if (inner == nullptr) {
        log_.push_back(std::string("refused ") + name);
        return nullptr;
    }
    log_.push_back(std::string("create ") + name);
    // The caller owns the wrapper and ends it with Release, which also releases the inner object.
    return new RecordingProc(inner, name, log_);
}
