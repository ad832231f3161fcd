/*
 * Creates small media files from ffmpeg's generated test picture and tone, and opens the AV
 * manager. files runs one recipe after another into folder and remembers the outcome; avManager
 * likewise keeps its first result, so later calls in the process get the same answer.
 */
#include "MediaFixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#ifdef TASKLIST_HAVE_STELVOR
#include <QCoreApplication>
#include "AVBased/avmanager.h"
#endif

namespace MediaFixtures {

namespace {

bool ffmpeg(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-nostdin", "-hide_banner", "-y", "-v", "error"} + args);
    // False on a time-out after 60 s and also when ffmpeg could not be started, so a machine
    // without it ends up with no fixtures.
    if (!process.waitForFinished(60000)) {
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", process.readAllStandardError().constData());
        return false;
    }
    return true;
}

QStringList video(const QString& size, int rate, int seconds) {
    return {
        "-f", "lavfi", "-i",
        QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3").arg(size).arg(rate).arg(seconds)};
}

QStringList tone(int hz, int seconds) {
    return {"-f", "lavfi", "-i",
            QStringLiteral("sine=frequency=%1:duration=%2").arg(hz).arg(seconds)};
}

}  // namespace

QString folder() {
    static QTemporaryDir dir;
    return dir.path();
}

QStringList files() {
    static QStringList made;
    static bool tried = false;
    if (tried) {
        return made;
    }
    // Set on the first attempt whatever its result, so a failed ffmpeg is not run again by later
    // callers.
    tried = true;
    const QDir dir(folder());
    struct Recipe {
        QString name;
        QStringList args;
    };
    const Recipe recipes[] = {
        {"harbour.mp4", video("160x120", 10, 2) + tone(440, 2) +
                            QStringList{"-c:v", "mpeg4", "-c:a", "aac", "-shortest"}},
        {"meadow.mkv", video("176x144", 10, 3) + tone(660, 3) +
                           QStringList{"-c:v", "mpeg4", "-c:a", "mp2", "-shortest"}},
        {"city_night.avi", video("128x96", 10, 1) + QStringList{"-c:v", "mpeg4"}},
        {"interview.mov", video("96x64", 2, 61) + tone(220, 61) +
                              QStringList{"-c:v", "mpeg4", "-c:a", "aac", "-shortest"}},
        {"theme.wav", tone(330, 4) + QStringList{"-c:a", "pcm_s16le"}},
    };
    QStringList paths;
    for (const Recipe& recipe : recipes) {
        const QString path = dir.filePath(recipe.name);
        // made is still empty here, so one failure gives no files at all, and callers see either
        // five paths or none.
        if (!ffmpeg(recipe.args + QStringList{path})) {
            return made;
        }
        paths.append(path);
    }
    made = paths;
    return made;
}

AVBased::IAVManager* avManager() {
#ifdef TASKLIST_HAVE_STELVOR
    // The function-local static runs the lambda once, even for a null result. An unset or empty
    // variable falls back to the application's own folder.
    static AVBased::IAVManager* manager = [] {
        const QByteArray bin = qgetenv("TARVO_BIN_DIR");
        const QByteArray folder =
            bin.isEmpty() ? QCoreApplication::applicationDirPath().toUtf8() : bin;
        return CreateAVManager(folder.constData(), 0);
    }();
    return manager;
#else
    return nullptr;
#endif
}

}  // namespace MediaFixtures
