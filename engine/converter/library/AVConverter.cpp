#include "AVConverter.h"

#include <cstdlib>
#include <cstring>

#include "BaseException.h"
#include "AVBased/avimporter.h"
#include "AVBased/avmanager.h"
#include "AVBased/profile.h"
#include "EngineLog.h"

namespace kovrane {

namespace {

void succeeded() {
    GetTarvoException()->Clear();
}

// An option of the AV manager as a number; 0 when there is no manager or
// it does not answer.
int managerMask(AVBased::IAVManager* manager, const char* name) {
    if (manager == nullptr) {
        return 0;
    }
    char value[16] = {0};
    int size = sizeof value;
    return manager->GetOption(name, value, &size) ? std::atoi(value) : 0;
}

bool same(const char* a, const char* b) {
    return a != nullptr && std::strcmp(a, b) == 0;
}

TaskSourceKind sourceKind(const char* importerName) {
    if (importerName == nullptr || *importerName == '\0') {
        return TaskSourceKind::MediaFile;
    }
    if (same(importerName, AVBased::IMPORTER_SIMPLE_EDIT)) {
        return TaskSourceKind::Timeline;
    }
    if (same(importerName, AVBased::IMPORTER_DVD)) {
        return TaskSourceKind::DiscTitle;
    }
    if (same(importerName, AVBased::CONVERT_SOURCE_DVD)) {
        return TaskSourceKind::DiscCopy;
    }
    if (same(importerName, AVBased::CONVERT_SOURCE_BD)) {
        return TaskSourceKind::BlurayCopy;
    }
    TARVO_THROW(ERR_BAD_PARAM,
                (std::string("Unknown importer \"") + importerName + "\" for a task").c_str());
}

std::shared_ptr<ConvertTask> taskOf(const TaskQueue& queue, int taskId) {
    std::shared_ptr<ConvertTask> task = queue.find(taskId);
    if (!task) {
        TARVO_THROW(ERR_NOT_FOUND, ("No task with the id " + std::to_string(taskId)).c_str());
    }
    return task;
}

}  // namespace

AVConverter::AVConverter(AVBased::IAVManager* manager) : manager_(manager) {}

void AVConverter::Free() {
    TARVO_BOUNDARY_VOID([&] {
        queue_.removeAll();
        delete this;
    });
}

int AVConverter::AddTask(const char* source, const char* destination, AVBased::IProfile* profile,
                         int flags, const char* importerName) {
    return TARVO_BOUNDARY(-1, [&] {
        if (source == nullptr || *source == '\0') {
            TARVO_THROW(ERR_BAD_PARAM, "The task names no source");
        }
        if (destination == nullptr || *destination == '\0') {
            TARVO_THROW(ERR_BAD_PARAM, "The task names no destination");
        }
        if (profile == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "The task has no profile");
        }
        TaskRequest request;
        request.kind = sourceKind(importerName);
        request.source = source;
        request.destination = destination;
        request.profile = snapshotProfile(*profile);
        // What the user gave up is what is there now: a file that comes
        // later is kept. Looked up aside: the caller (the window's thread)
        // must not wait on a folder that does not answer.
        if ((flags & AVBased::CONVERT_TASK_REPLACE) != 0 &&
            request.kind != TaskSourceKind::DiscCopy && request.kind != TaskSourceKind::BlurayCopy) {
            request.replaceable = lookUpAside(request.destination);
        }
        request.gpu =
            enginecommon::chooseGpu(managerMask(manager_, AVBased::AVMANAGER_OPTION_GPU_ENABLED),
                                    managerMask(manager_, AVBased::AVMANAGER_OPTION_GPU_SUPPORTED));
        const int id = nextId_++;
        queue_.add(std::make_shared<ConvertTask>(id, std::move(request)));
        succeeded();
        return id;
    });
}

bool AVConverter::Start() {
    return TARVO_BOUNDARY(false, [&] {
        queue_.start();
        succeeded();
        return true;
    });
}

void AVConverter::Stop(bool wait) {
    TARVO_BOUNDARY_VOID([&] { queue_.stop(wait); });
}

void AVConverter::Pause() {
    TARVO_BOUNDARY_VOID([&] { queue_.pause(); });
}

bool AVConverter::CanStart() {
    return TARVO_BOUNDARY(false, [&] { return queue_.canStart(); });
}

void AVConverter::RemoveAllTasks() {
    TARVO_BOUNDARY_VOID([&] { queue_.removeAll(); });
}

AVBased::ConvertTaskInfo* AVConverter::GetTaskInfo(int taskId) {
    return TARVO_BOUNDARY(static_cast<AVBased::ConvertTaskInfo*>(nullptr), [&] {
        const std::shared_ptr<ConvertTask> task = taskOf(queue_, taskId);
        succeeded();
        return &task->info();
    });
}

bool AVConverter::HasPendingTasks() {
    return TARVO_BOUNDARY(false, [&] { return queue_.hasPending(); });
}

void AVConverter::SetMaxProcessCount(int count) {
    TARVO_BOUNDARY_VOID([&] { queue_.setMaxRunning(count); });
}

void AVConverter::SetCpuCoreCount(int count) {
    TARVO_BOUNDARY_VOID([&] { queue_.setThreadBudget(count); });
}

bool AVConverter::SetTaskTimeRange(int taskId, int startMs, int lengthMs) {
    return TARVO_BOUNDARY(false, [&] {
        const std::shared_ptr<ConvertTask> task = taskOf(queue_, taskId);
        if (task->state() != AVBased::CONVERT_TASK_WAITING) {
            TARVO_THROW(ERR_BAD_STATE, "The time range of a task is set before it starts");
        }
        if (startMs < 0 || (lengthMs < 0 && lengthMs != -1) || lengthMs == 0) {
            TARVO_THROW(ERR_BAD_PARAM, "Bad time range for a task");
        }
        TaskRange range;
        range.start = startMs / 1000.0;
        range.length = lengthMs < 0 ? -1.0 : lengthMs / 1000.0;
        task->setRange(range);
        succeeded();
        return true;
    });
}

bool AVConverter::CancelTask(int taskId) {
    return TARVO_BOUNDARY(false, [&] {
        // A running task that ends starts the next waiting one itself.
        taskOf(queue_, taskId)->cancel();
        succeeded();
        return true;
    });
}

}  // namespace kovrane
