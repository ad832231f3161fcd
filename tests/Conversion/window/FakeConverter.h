// A converter double for the window's own logic: its task records are set by
// the test, Start can be made to fail, and it notes which thread stopped it
// and removed its tasks. Removing the tasks scribbles over their records
// (the memory stays valid), so that a row still reading a record after its
// task was removed shows nonsense instead of its last values.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "AVBased/converter.h"

class FakeConverter : public AVBased::IAVConverter {
public:
    // The converter ConversionDialog makes while installed (null: the real
    // one again).
    static void install(FakeConverter* fake);

    std::vector<std::unique_ptr<AVBased::ConvertTaskInfo>> records;
    std::atomic<bool> pending{true};
    bool startResult = true;
    // AddTask answers -1; a code other than 0 is left in the error object.
    bool refuseTasks = false;
    int refuseCode = 0;
    std::atomic<bool> running{false};
    std::atomic<int> startCalls{0};
    std::atomic<int> pauseCalls{0};
    std::atomic<int> stopCalls{0};
    std::atomic<int> removeCalls{0};
    std::atomic<int> freeCalls{0};
    std::atomic<int> cancelTaskCalls{0};
    std::atomic<bool> stoppedBeforeRemoved{false};
    int cpuCores = 0;
    int maxProcesses = 0;
    // The flags each task was added with, in order.
    std::vector<int> addFlags;
    std::mutex threadsMutex;
    std::thread::id stopThread;
    std::thread::id removeThread;

    AVBased::ConvertTaskInfo& record(int id) { return *records.at(id); }

    void Free() override { ++freeCalls; }
    int AddTask(const char*, const char*, AVBased::IProfile*, int, const char*) override;
    bool Start() override;
    void Stop(bool wait) override;
    void Pause() override;
    bool CanStart() override { return !running.load(); }
    void RemoveAllTasks() override;
    AVBased::ConvertTaskInfo* GetTaskInfo(int taskId) override;
    bool HasPendingTasks() override { return pending.load(); }
    void SetMaxProcessCount(int count) override { maxProcesses = count; }
    void SetCpuCoreCount(int count) override { cpuCores = count; }
    bool SetTaskTimeRange(int, int, int) override { return true; }
    // The task's record reads cancelled.
    bool CancelTask(int taskId) override;
};
