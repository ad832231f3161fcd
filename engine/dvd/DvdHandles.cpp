#include "DvdHandles.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "TarvoRuntime.h"

namespace enginedvd {
namespace {

void forwardLog(void*, dvd_logger_level_t level, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    // libdvdread reports the missing decryption library as an error on every
    // open; nothing here decrypts, so it is no error of ours.
    const int ours = level == DVD_LOGGER_LEVEL_ERROR ? 3 : level == DVD_LOGGER_LEVEL_WARN ? 2 : 1;
    logDiscLine(ours, std::string("libdvdread: ") + text);
}

const dvd_logger_cb kLogger = {forwardLog};

}  // namespace

void DvdReaderDeleter::operator()(dvd_reader_t* reader) const {
    if (reader != nullptr) {
        DVDClose(reader);
    }
}

void IfoDeleter::operator()(ifo_handle_t* ifo) const {
    if (ifo != nullptr) {
        ifoClose(ifo);
    }
}

void DvdFileDeleter::operator()(dvd_file_t* file) const {
    if (file != nullptr) {
        DVDCloseFile(file);
    }
}

DvdReaderPtr openDvdReader(const std::string& path) {
    return DvdReaderPtr(DVDOpen2(nullptr, &kLogger, path.c_str()));
}

void logDiscLine(int level, const std::string& text) {
    try {
        GetTarvoLogger()->Write(level, "dvd", text.c_str(), 0, 0);
    } catch (...) {
        // A log line is never worth a failure of what wrote it.
    }
}

}  // namespace enginedvd
