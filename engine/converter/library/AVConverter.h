// The IAVConverter of libkovrane.so (SDK/include/AVBased/converter.h): the
// interface boundary over the task queue. Every operation lets no exception
// out and reports failures in the calling thread's error object.
#pragma once

#include <atomic>
#include <mutex>

#include "AVBased/converter.h"
#include "TaskQueue.h"

namespace kovrane {

class AVConverter final : public AVBased::IAVConverter {
public:
    // manager: the AV manager the program made (not owned; may be null, this
    // converter reads its sources with FFmpeg directly).
    explicit AVConverter(AVBased::IAVManager* manager);

    void Free() override;
    int AddTask(const char* source, const char* destination, AVBased::IProfile* profile,
                int flags, const char* importerName) override;
    bool Start() override;
    void Stop(bool wait) override;
    void Pause() override;
    bool CanStart() override;
    void RemoveAllTasks() override;
    AVBased::ConvertTaskInfo* GetTaskInfo(int taskId) override;
    bool HasPendingTasks() override;
    void SetMaxProcessCount(int count) override;
    void SetCpuCoreCount(int count) override;
    bool SetTaskTimeRange(int taskId, int startMs, int lengthMs) override;
    bool CancelTask(int taskId) override;

private:
    ~AVConverter() = default;

    AVBased::IAVManager* manager_;
    TaskQueue queue_;
    std::atomic<int> nextId_{0};
};

}  // namespace kovrane
