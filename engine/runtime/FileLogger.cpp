// The media libraries' logger behind GetTarvoLogger: one append-only UTF-8
// file, one line per Write, safe to call from any thread.
#include "TarvoRuntime.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <sys/syscall.h>

namespace {

const char* levelName(int level) {
    switch (level) {
        case 0: return "TRACE";
        case 1: return "DEBUG";
        case 2: return "INFO";
        case 3: return "WARN";
        default: return "ERROR";
    }
}

class FileLogger final : public ITarvoLogger {
public:
    // Closing here ends the file's last line cleanly, since fclose writes out whatever the stream
    // still buffers.
    ~FileLogger() { CloseLog(); }

    bool OpenLog(const char* path, int mode) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The old log closes before the new path is looked at, so a refused or failed OpenLog
        // leaves no log open and an empty path.
        closeLocked();
        if (!path || !*path) {
            return false;
        }
        // Mode 1 appends to an existing file; every other value starts it afresh.
        file_ = std::fopen(path, mode == 1 ? "a" : "w");
        if (!file_) {
            return false;
        }
        path_ = path;
        return true;
    }
    void CloseLog() override {
        std::lock_guard<std::mutex> lock(mutex_);
        closeLocked();
    }
    bool IsOpen() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return file_ != nullptr;
    }
    const char* GetPath() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The pointer is into path_ and outlives the lock, so the next OpenLog or CloseLog ends
        // its use.
        return path_.c_str();
    }
    void Configure(int minLevel, int flushEachLine) override {
        std::lock_guard<std::mutex> lock(mutex_);
        minLevel_ = minLevel;
        flushEachLine_ = flushEachLine != 0;
    }
    void SetLevel(int minLevel) override {
        std::lock_guard<std::mutex> lock(mutex_);
        minLevel_ = minLevel;
    }
    void Flush() override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (file_) {
            std::fflush(file_);
        }
    }
    void Write(int level, const char* location, const char* text, int, int) override {
        // Time and thread id are taken before the lock, so waiting for another writer does not
        // shift the stamp; lines can therefore stand slightly out of time order.
        struct timeval now;
        gettimeofday(&now, nullptr);
        struct tm local;
        localtime_r(&now.tv_sec, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        const long tid = static_cast<long>(syscall(SYS_gettid));

        std::lock_guard<std::mutex> lock(mutex_);
        // With minLevel_ 2, levels 0 and 1 are dropped and 2 and up are written. Without an open
        // file the line is lost silently.
        if (!file_ || level < minLevel_) {
            return;
        }
        // Microseconds are cut to milliseconds: 45678 / 1000 gives 45, printed as "045".
        std::fprintf(file_, "%s.%03d [%ld] %s %s - %s\n", stamp,
                     static_cast<int>(now.tv_usec / 1000), tid, levelName(level),
                     location ? location : "", text ? text : "");
        if (flushEachLine_) {
            std::fflush(file_);
        }
    }

private:
    // The caller must hold mutex_. It is not recursive, so OpenLog uses this instead of CloseLog,
    // which would lock it a second time.
    void closeLocked() {
        if (file_) {
            std::fclose(file_);
            file_ = nullptr;
        }
        path_.clear();
    }

    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string path_;
    int minLevel_ = 0;
    bool flushEachLine_ = true;
};

}  // namespace

// The first call creates the logger; C++ runs a local static's initialiser once even when several
// threads arrive together.
ITarvoLogger* GetTarvoLogger() {
    // Never destroyed: media threads may still log while the process exits.
    static FileLogger* logger = new FileLogger;
    return logger;
}
