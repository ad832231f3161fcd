/*
 * Finds the user's standard folders on a Linux desktop. For documents, music, pictures and videos
 * it takes Qt's answer if that folder exists, then the entry in the user-dirs.dirs list, then a
 * fixed name under the home folder. Paths from the last two steps are returned without a check
 * that they exist. wellKnownDir offers the same lookups by number.
 */
#include "sys_pathutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include "sysutils_env.h"
#include "sysutils_path.h"

namespace {

// The fallback is appended directly to the home folder, so it must begin with a slash.
struct ShellFolder {
    const char* key;
    const char* fallback;
};

// Indexed by kind - 2.
const ShellFolder kShellFolders[] = {
    {"XDG_DOCUMENTS_DIR", "/Documents"},
    {"XDG_MUSIC_DIR", "/Music"},
    {"XDG_PICTURES_DIR", "/Pictures"},
    {"XDG_VIDEOS_DIR", "/Videos"},
};

QString configHome() {
    std::string value;
    // A relative value is ignored like an empty one, as the XDG base directory rules demand.
    if (TarvoBased::get_environment_variable("XDG_CONFIG_HOME", &value) && !value.empty() &&
        value[0] == '/') {
        return QString::fromStdString(value);
    }
    return homeDir() + QStringLiteral("/.config");
}

// The entry key of the user-folder list: lines key="value" where the value
// may start with "$HOME"; "" when the list or the entry is missing.
QString userFolderEntry(const char* key) {
    QFile list(configHome() + QStringLiteral("/user-dirs.dirs"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QString();
    }
    QTextStream in(&list);
    in.setCodec("UTF-8");
    // The equals sign belongs to the prefix, so a longer key that merely starts the same does not
    // match; neither does a line commented out with "#".
    const QString prefix = QString::fromLatin1(key) + QLatin1Char('=');
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.startsWith(prefix)) {
            continue;
        }
        QString value = line.mid(prefix.size());
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"'))) {
            value = value.mid(1, value.size() - 2);
        }
        // Quotes must be gone by now or this test would fail. With home /home/me, "$HOME/Songs"
        // loses its five leading characters and becomes /home/me/Songs.
        if (value.startsWith(QStringLiteral("$HOME"))) {
            value = homeDir() + value.mid(5);
        }
        // The first matching line decides: if its value is not an absolute path, the result is
        // empty and later lines are not tried.
        return value.startsWith(QLatin1Char('/')) ? value : QString();
    }
    return QString();
}

// kind must name the same folder as location, since it selects the fallback when Qt's path is
// empty or does not exist.
QString existingOrShell(QStandardPaths::StandardLocation location, int kind) {
    const QString path = QStandardPaths::writableLocation(location);
    if (!path.isEmpty() && TarvoBased::directory_exists(path.toUtf8().constData())) {
        return path;
    }
    return shellFolderPath(kind);
}

}  // namespace

QString homeDir() {
    return QString::fromStdString(TarvoBased::get_home_folder());
}

QString appDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The organization and application names must be set before this is called, as both become folder
// levels of the path.
QString appDataAppDir() {
    return appDataDir() + QDir::separator() + QCoreApplication::organizationName() +
           QDir::separator() + QCoreApplication::applicationName();
}

QString shellFolderPath(int kind) {
    if (kind < 2 || kind > 5) {
        return QString();
    }
    // Kind 2 reads entry 0 (documents) and kind 5 entry 3 (videos). The table order, the range
    // check above and the WellKnown numbers must change together.
    const ShellFolder& folder = kShellFolders[kind - 2];
    const QString entry = userFolderEntry(folder.key);
    if (!entry.isEmpty()) {
        return entry;
    }
    return homeDir() + QString::fromLatin1(folder.fallback);
}

QString documentsDir() {
    return existingOrShell(QStandardPaths::DocumentsLocation, WellKnownDocuments);
}

QString musicDir() {
    return existingOrShell(QStandardPaths::MusicLocation, WellKnownMusic);
}

QString picturesDir() {
    return existingOrShell(QStandardPaths::PicturesLocation, WellKnownPictures);
}

QString moviesDir() {
    return existingOrShell(QStandardPaths::MoviesLocation, WellKnownMovies);
}

QString wellKnownDir(int which) {
    // Shared by all calls and overwritten by each, so it is no cache; two threads must not call
    // this at the same time.
    static QString kept;
    switch (which) {
        case WellKnownAppData:
            kept = appDataDir();
            break;
        case WellKnownHome:
            kept = homeDir();
            break;
        case WellKnownDocuments:
            kept = documentsDir();
            break;
        case WellKnownMusic:
            kept = musicDir();
            break;
        case WellKnownPictures:
            kept = picturesDir();
            break;
        case WellKnownMovies:
            kept = moviesDir();
            break;
        case WellKnownAppDataApp:
            kept = appDataAppDir();
            break;
        default:
            kept = QString();
            break;
    }
    return kept;
}

QString commonFilesDir(int which) {
    return which == 0 ? QStringLiteral("") : QString();
}
