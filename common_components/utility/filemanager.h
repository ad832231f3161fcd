// Showing a file or a folder in the desktop's file manager. The program asks
// through one small interface, so that tests put a stand-in in the place of
// the desktop and nothing opens on their screen.
//
// GUI thread only.
#pragma once

#include <QString>

class QUrl;

class IFileManager {
public:
    virtual ~IFileManager() = default;
    // Opens the file manager on folder with file (a full path) selected;
    // an empty file opens the folder alone. Returns at once; false when no
    // way to open it was found.
    virtual bool show(const QString& folder, const QString& file) = 0;
    // Opens address (a web page, or a local file or folder) with the
    // desktop's handler for it. Returns at once; false when nothing could
    // open it (no desktop opener installed, say).
    virtual bool open(const QUrl& address) = 0;
};

// The process's file manager: a DesktopFileManager made on first use, or the
// stand-in that setFileManager installed.
IFileManager& fileManager();
// Puts manager (not owned; it must outlive its use) in the place of the
// default; null puts the default back.
void setFileManager(IFileManager* manager);

// The freedesktop file manager service (ShowItems of
// org.freedesktop.FileManager1 on the session bus) selects a file; without
// the service, and for a folder alone, the folder is handed to the desktop's
// opener (xdg-open). Paths go as URLs, never through a shell.
class DesktopFileManager : public IFileManager {
public:
    bool show(const QString& folder, const QString& file) override;
    bool open(const QUrl& address) override;
};
