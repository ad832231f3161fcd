#include "FakeConverter.h"

#include <cstring>

#include "ConversionDialog.h"
#include "TarvoRuntime.h"

namespace {

FakeConverter* g_installed = nullptr;

AVBased::IAVConverter* makeInstalled(AVBased::IAVManager*) {
    return g_installed;
}

}  // namespace

void FakeConverter::install(FakeConverter* fake) {
    g_installed = fake;
    ConversionDialog::setConverterFactory(fake != nullptr ? &makeInstalled : nullptr);
}

int FakeConverter::AddTask(const char*, const char*, AVBased::IProfile*, int flags, const char*) {
    if (refuseTasks) {
        if (refuseCode != 0) {
            GetTarvoException()->Set(refuseCode, "the queue is full", __LINE__, __FILE__);
        } else {
            GetTarvoException()->Clear();
        }
        return -1;
    }
    records.push_back(std::make_unique<AVBased::ConvertTaskInfo>());
    addFlags.push_back(flags);
    GetTarvoException()->Clear();
    return static_cast<int>(records.size()) - 1;
}

bool FakeConverter::Start() {
    ++startCalls;
    running = startResult;
    return startResult;
}

void FakeConverter::Stop(bool) {
    {
        std::lock_guard<std::mutex> lock(threadsMutex);
        stopThread = std::this_thread::get_id();
    }
    running = false;
    ++stopCalls;
}

void FakeConverter::Pause() {
    ++pauseCalls;
    running = false;
}

void FakeConverter::RemoveAllTasks() {
    {
        std::lock_guard<std::mutex> lock(threadsMutex);
        removeThread = std::this_thread::get_id();
    }
    stoppedBeforeRemoved = stopCalls.load() > 0;
    for (auto& info : records) {
        info->state = AVBased::CONVERT_TASK_ERROR;
        info->progress = -4321.0;
        info->bytesWritten = -1;
        info->elapsed = -1.0;
        std::strcpy(info->outputPath, "scribbled");
    }
    pending = false;
    ++removeCalls;
}

AVBased::ConvertTaskInfo* FakeConverter::GetTaskInfo(int taskId) {
    if (taskId < 0 || taskId >= static_cast<int>(records.size())) {
        return nullptr;
    }
    return records[taskId].get();
}

bool FakeConverter::CancelTask(int taskId) {
    ++cancelTaskCalls;
    AVBased::ConvertTaskInfo* info = GetTaskInfo(taskId);
    if (info == nullptr) {
        return false;
    }
    info->state = AVBased::CONVERT_TASK_CANCELLED;
    return true;
}
