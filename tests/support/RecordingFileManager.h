// A file manager for window tests: it remembers what the window asked it to
// show or open instead of starting anything on the screen. Put in place
// with setFileManager(&recorder) and taken away with setFileManager(nullptr).
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include "filemanager.h"

class RecordingFileManager : public IFileManager {
public:
    bool show(const QString& folder, const QString& file) override {
        shown.append({folder, file});
        return opens;
    }
    bool open(const QUrl& address) override {
        opened.append(address);
        return opens;
    }
    QList<QPair<QString, QString>> shown;
    QList<QUrl> opened;
    // false: a desktop without any opener.
    bool opens = true;
};
