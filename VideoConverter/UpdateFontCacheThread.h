// QCThread::UpdateFontCacheThread: a one-shot thread that has libnarvel.so
// build the subtitle fonts' cache of a fontconfig file before a preview with
// subtitles starts. run() returns once the cache is built, so the caller can
// wait for the thread's end (processing events meanwhile).
//
// run() loads the library by its path and calls its UpdateFontCache with the
// configuration path. A library that does not load, or that lacks the export,
// leaves run() without effect (logged); the library stays loaded for the
// rest of the process. The result of the update is logged, not reported.
//
// Owned by its creator, who starts it once and deletes it after it ended.
#pragma once

#include <QString>
#include <QThread>

namespace QCThread {

class UpdateFontCacheThread : public QThread {
    Q_OBJECT
public:
    // fontsConfPath: the "fonts.conf" file; libraryPath: libnarvel.so.
    UpdateFontCacheThread(const QString& fontsConfPath, const QString& libraryPath);
    ~UpdateFontCacheThread() override;

    // Whether the last run called the library's update and it succeeded.
    bool succeeded() const { return m_bSucceeded; }

protected:
    void run() override;

private:
    QString m_strFontsConfPath;
    QString m_strLibraryPath;
    bool m_bSucceeded = false;
};

}  // namespace QCThread
