#include "HeldConverter.h"

#include "AVBased/converter.h"
#include "ConversionDialog.h"

namespace {

class Held final : public AVBased::IAVConverter {
public:
    explicit Held(AVBased::IAVConverter* engine) : engine_(engine) {}

    void Free() override {
        engine_->Free();
        delete this;
    }
    int AddTask(const char* source, const char* destination, AVBased::IProfile* profile,
                int reserved, const char* importerName) override {
        return engine_->AddTask(source, destination, profile, reserved, importerName);
    }
    bool Start() override {
        const bool started = engine_->Start();
        if (started && !heldOnce_) {
            // The tasks the start began keep their places, paused.
            heldOnce_ = true;
            holding_ = true;
            engine_->Pause();
        }
        return started;
    }
    void Stop(bool wait) override {
        holding_ = false;
        engine_->Stop(wait);
    }
    void Pause() override {
        holding_ = false;
        engine_->Pause();
    }
    // Held, the queue answers as a running one does: a start button
    // pressed now pauses.
    bool CanStart() override { return !holding_ && engine_->CanStart(); }
    void RemoveAllTasks() override { engine_->RemoveAllTasks(); }
    AVBased::ConvertTaskInfo* GetTaskInfo(int taskId) override {
        return engine_->GetTaskInfo(taskId);
    }
    bool HasPendingTasks() override { return engine_->HasPendingTasks(); }
    void SetMaxProcessCount(int count) override { engine_->SetMaxProcessCount(count); }
    void SetCpuCoreCount(int count) override { engine_->SetCpuCoreCount(count); }
    bool SetTaskTimeRange(int taskId, int startMs, int lengthMs) override {
        return engine_->SetTaskTimeRange(taskId, startMs, lengthMs);
    }
    bool CancelTask(int taskId) override { return engine_->CancelTask(taskId); }

private:
    AVBased::IAVConverter* engine_;
    bool heldOnce_ = false;
    bool holding_ = false;  // paused by the first start, the window not told
};

AVBased::IAVConverter* makeHeld(AVBased::IAVManager* manager) {
    AVBased::IAVConverter* engine = CreateAVConverter(manager);
    return engine != nullptr ? new Held(engine) : nullptr;
}

}  // namespace

namespace HeldConverter {

void install() {
    ConversionDialog::setConverterFactory(&makeHeld);
}

void uninstall() {
    ConversionDialog::setConverterFactory(nullptr);
}

}  // namespace HeldConverter
