#include "RecordingManager.h"

namespace {

class RecordingProc : public AVBased::IAVFrameProc {
public:
    RecordingProc(AVBased::IAVFrameProc* inner, std::string name, std::vector<std::string>& log)
        : inner_(inner), name_(std::move(name)), log_(log) {}

    void* GetInterface(const char* name) override { return inner_->GetInterface(name); }
    void Release() override {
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
    bool Seek(uint32_t timeMs) override { return inner_->Seek(timeMs); }
    AVBased::IRawVideoFrame* Process(const AVBased::AVProcFrameOption* option, uint32_t flags,
                                     AVBased::IRawVideoFrame* frame) override {
        log_.push_back("process " + name_);
        return inner_->Process(option, flags, frame);
    }
    bool ProcessInPlace(const AVBased::AVProcFrameOption* option, uint32_t flags,
                        AVBased::IRawVideoFrame* frame) override {
        const bool done = inner_->ProcessInPlace(option, flags, frame);
        log_.push_back(std::string(done ? "inplace " : "inplace refused ") + name_);
        return done;
    }

private:
    AVBased::IAVFrameProc* inner_;
    std::string name_;
    std::vector<std::string>& log_;
};

}  // namespace

AVBased::IAVFrameProc* RecordingManager::CreateAVProc(const char* name) {
    AVBased::IAVFrameProc* inner = real_->CreateAVProc(name);
    if (inner == nullptr) {
        log_.push_back(std::string("refused ") + name);
        return nullptr;
    }
    log_.push_back(std::string("create ") + name);
    return new RecordingProc(inner, name, log_);
}
