// Owning holders of libbluray's objects; every deleter accepts null. The
// disc object is used by one thread at a time.
#pragma once

#include <memory>

extern "C" {
#include <libbluray/bluray.h>
#include <libbluray/filesystem.h>
}

namespace enginebluray {

struct DiscDeleter {
    void operator()(BLURAY* disc) const {
        if (disc != nullptr) {
            bd_close(disc);
        }
    }
};
// An opened disc (bd_open).
using DiscPtr = std::unique_ptr<BLURAY, DiscDeleter>;

struct TitleInfoDeleter {
    void operator()(BLURAY_TITLE_INFO* info) const {
        if (info != nullptr) {
            bd_free_title_info(info);
        }
    }
};
// What bd_get_title_info / bd_get_playlist_info answer.
using TitleInfoPtr = std::unique_ptr<BLURAY_TITLE_INFO, TitleInfoDeleter>;

struct DiscFileDeleter {
    void operator()(BD_FILE_H* file) const {
        if (file != nullptr) {
            file->close(file);
        }
    }
};
// A file of the disc opened through libbluray (bd_open_file_dec).
using DiscFilePtr = std::unique_ptr<BD_FILE_H, DiscFileDeleter>;

struct DiscDirDeleter {
    void operator()(BD_DIR_H* dir) const {
        if (dir != nullptr) {
            dir->close(dir);
        }
    }
};
// A folder of the disc opened through libbluray (bd_open_dir).
using DiscDirPtr = std::unique_ptr<BD_DIR_H, DiscDirDeleter>;

// Sends libbluray's messages into the media libraries' log instead of the
// standard error stream, critical ones only. Process-wide and idempotent;
// every entry of this library calls it before it opens a disc.
void routeBlurayLog();

}  // namespace enginebluray
