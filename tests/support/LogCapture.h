// The media libraries' log ("App.log") pointed at a fresh file for the life
// of the object; text() reads it back. The test links dorvix.
#pragma once

#include <string>

#include "TarvoRuntime.h"
#include "TestSupport.h"

class LogCapture {
public:
    LogCapture() : path_(dir_.file("App.log")) {
        ITarvoLogger* logger = GetTarvoLogger();
        logger->OpenLog(path_.c_str(), 0);
        logger->Configure(0, 1);
    }
    ~LogCapture() { GetTarvoLogger()->CloseLog(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const {
        GetTarvoLogger()->Flush();
        return TestSupport::readFile(path_);
    }
    bool contains(const std::string& piece) const {
        return text().find(piece) != std::string::npos;
    }

private:
    TestSupport::TempDir dir_;
    std::string path_;
};
