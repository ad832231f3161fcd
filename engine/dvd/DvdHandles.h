// Owning holders of libdvdread's objects, and the logger every disc reader
// of the engine opens discs with. Each deleter accepts null.
#pragma once

#include <memory>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

namespace enginedvd {

struct DvdReaderDeleter {
    void operator()(dvd_reader_t* reader) const;
};
// An opened disc (DVDOpen2).
using DvdReaderPtr = std::unique_ptr<dvd_reader_t, DvdReaderDeleter>;

struct IfoDeleter {
    void operator()(ifo_handle_t* ifo) const;
};
// A read information file (ifoOpen).
using IfoPtr = std::unique_ptr<ifo_handle_t, IfoDeleter>;

struct DvdFileDeleter {
    void operator()(dvd_file_t* file) const;
};
// An opened file of the disc (DVDOpenFile).
using DvdFilePtr = std::unique_ptr<dvd_file_t, DvdFileDeleter>;

// Opens path (a folder holding VIDEO_TS, or an image) with libdvdread, its
// messages going to the media libraries' log instead of the console. Null
// when libdvdread cannot open it. Any thread.
DvdReaderPtr openDvdReader(const std::string& path);

// A line of the DVD reader in the media libraries' log ("App.log"). level as
// ITarvoLogger::Write. Any thread; never throws.
void logDiscLine(int level, const std::string& text);

}  // namespace enginedvd
