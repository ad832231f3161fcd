#include "StaleOutputSweep.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <QDebug>

#include "AVBased/converter.h"
#include "AbandonedEntries.h"

// What the sweep's threads share with the object: they may outlive it.
struct StaleOutputSweep::Shared {
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::string outputFolder;
    std::set<std::string> busy;  // folders whose sweep is under way
};

namespace {

using Shared = StaleOutputSweep::Shared;

// Sweeps folder, telling what went and what stays while the object lives.
void sweepFolder(const std::shared_ptr<Shared>& shared, const std::string& folder) {
    TarvoBased::removeAbandoned(
        folder, std::string(),
        [&shared](const std::string& path) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (!shared->stopping) {
                qDebug("StaleOutputSweep: removed %s, left by a run that has ended", path.c_str());
            }
        },
        nullptr,
        [&shared](const TarvoBased::LeftWork& left) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->stopping) {
                return;
            }
            if (left.why != TarvoBased::LeftWork::Why::Unproven) {
                qWarning("StaleOutputSweep: left %s, %s", left.path.c_str(),
                         TarvoBased::whyLeft(left).c_str());
                return;
            }
            qWarning(
                "StaleOutputSweep: left %s, made by a run that has ended: the file "
                "system cannot tell it from a later file, it holds what that run did "
                "not make, or that run was killed as it made it",
                left.path.c_str());
        },
        [&shared](const std::string& at, const std::string& name, bool back) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->stopping) {
                return;
            }
            if (back) {
                qDebug(
                    "StaleOutputSweep: put back %s, which the Overwrite rule of a run that "
                    "has ended gave up",
                    name.c_str());
            } else {
                qWarning(
                    "StaleOutputSweep: left %s, which the Overwrite rule of a run that has "
                    "ended gave up for %s: that name is taken",
                    at.c_str(), name.c_str());
            }
        });
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->busy.erase(folder);
}

// Starts a sweep of every folder that ended runs left entries in, but of
// one whose sweep is still under way; false when told to stop.
bool pass(const std::shared_ptr<Shared>& shared, const char* which) {
    std::vector<std::string> folders = TarvoBased::abandonedFolders();
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (!shared->outputFolder.empty() &&
        std::find(folders.begin(), folders.end(), shared->outputFolder) == folders.end()) {
        folders.push_back(shared->outputFolder);
    }
    if (shared->stopping) {
        return false;
    }
    for (const std::string& folder : folders) {
        if (shared->busy.insert(folder).second) {
            std::thread([shared, folder] { sweepFolder(shared, folder); }).detach();
        }
    }
    qDebug("StaleOutputSweep: %s pass, %d folders of ended runs to sweep", which,
           static_cast<int>(folders.size()));
    return true;
}

void run(const std::shared_ptr<Shared>& shared) {
    if (!pass(shared, "first")) {
        return;
    }
    // A second past the grace, so that a run killed before the first pass
    // has ended.
    const auto grace = std::chrono::seconds(AVBased::STALE_OUTPUT_GRACE_SECONDS + 1);
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        if (shared->stopped.wait_for(lock, grace, [&shared] { return shared->stopping; })) {
            return;
        }
    }
    pass(shared, "second");
}

}  // namespace

StaleOutputSweep::StaleOutputSweep(const std::string& outputFolder)
    : shared_(std::make_shared<Shared>()) {
    // As the records name folders: a full path without a final slash.
    std::string folder = outputFolder;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    shared_->outputFolder = folder;
    std::thread([shared = shared_] { run(shared); }).detach();
}

StaleOutputSweep::~StaleOutputSweep() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->stopped.notify_all();
}
