// Per-user folders, the interface language kept in "setup.ini", the run log
// and the settings path.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextCodec>

#include "CAppSettings.h"
#include "RunLogMove.h"
#include "sysutils_env.h"
#include "sysutils_path.h"
#include "sysutils_string.h"

namespace {

const char kRunLogName[] = "trackcrashed.log";
// The folder of the run log until the per-user folder is known.
const char kStartLogFolderName[] = "VideoConverter";
// A keyword that keeps its folder directly in the data folder.
const char kStudiolessKeyword[] = "tolvex";

QString currentUserName() {
    QString user = QString::fromLocal8Bit(qgetenv("USER"));
    if (user.isEmpty()) {
        if (const passwd* entry = ::getpwuid(::geteuid())) {
            user = QString::fromLocal8Bit(entry->pw_name);
        }
    }
    return user;
}

// The user's data folder (TarvoBased::user_data_folder, the rule the
// records of what runs made follow too). When XDG_DATA_HOME is unset it is
// set to that folder for the rest of the process, so every later caller
// sees the same folder.
std::string userDataFolder() {
    const std::string folder = TarvoBased::user_data_folder();
    const std::string set = qEnvironmentVariable("XDG_DATA_HOME").toStdString();
    if (!folder.empty() && folder != set) {
        TarvoBased::set_environment_variable("XDG_DATA_HOME", folder);
    }
    return folder;
}

// A folder only this user may write, made with every missing parent; false
// when it cannot be made or is not a folder of this user's own.
bool makePrivateFolder(const std::string& path) {
    const QString folder = QString::fromStdString(path);
    if (!QDir().mkpath(folder)) {
        return false;
    }
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return false;
    }
    return ::chmod(path.c_str(), S_IRWXU) == 0;
}

// Where the run log starts before the configuration names the per-user
// folder: a folder of this user's own cache ($XDG_CACHE_HOME, else
// ~/.cache), never a shared folder where another user could own the file or
// plant a link under its name. Without a usable home a private folder of a
// new random name in the temporary folder serves.
std::string startRunLogFolder() {
    std::string cache = qEnvironmentVariable("XDG_CACHE_HOME").toStdString();
    if (cache.empty() || cache.front() != '/') {
        const std::string home = TarvoBased::get_home_folder();
        cache = home.empty() || home.front() != '/' ? std::string() : home + "/.cache";
    }
    if (!cache.empty()) {
        const std::string folder = cache + "/" + kStartLogFolderName;
        if (makePrivateFolder(folder)) {
            return folder;
        }
    }
    std::string pattern = QDir::tempPath().toStdString() + "/" + kStartLogFolderName + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
        return pattern;
    }
    qWarning("%s: no private folder for the run log", Q_FUNC_INFO);
    return std::string();
}

bool folderIsWritable(const QString& path) {
    QTemporaryFile probe(path + QStringLiteral("/.write_probe_XXXXXX"));
    return probe.open();
}

// The application folder is treated as read-only: a user's last language is
// written to a per-user copy of "setup.ini", which wins over the shared file.
QString userSetupFilePath(const QString& setupFileName) {
    QString app = QCoreApplication::applicationName();
    if (app.isEmpty()) {
        app = QStringLiteral("VideoConverter");
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + app + QLatin1Char('/') + setupFileName;
}

QString lastUseLanguageKey() {
    return QStringLiteral("%1/LastUseLanguage").arg(currentUserName());
}

}  // namespace

std::string CAppSettings::GetAppHome() {
    std::string result;
    try {
        std::string path = TarvoBased::append_path_delimiter(userDataFolder());
        if (m_strKeyWord != kStudiolessKeyword) {
            path += m_strStudioName;
            path = TarvoBased::append_path_delimiter(path);
        }
        path += TarvoBased::replace_string(m_strKeyWord, "/", "_");
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        const QString folder = QString::fromStdString(path);
        if (QFileInfo(folder).isDir()) {
            if (folderIsWritable(folder)) {
                result = path;
            } else {
                qCritical("%s: the dir can't write!, the dir path is %s, ", Q_FUNC_INFO,
                          path.c_str());
            }
        } else if (QDir().mkpath(folder)) {
            result = path;
        } else {
            qCritical("%s: can't make dir, the dir path = %s, ", Q_FUNC_INFO, path.c_str());
        }
    } catch (...) {
        qCritical("%s: get apphome path failed!, ", Q_FUNC_INFO);
        result.clear();
    }
    return result;
}

std::string CAppSettings::GetAppHomeDir() {
    return TarvoBased::append_path_delimiter(GetAppHome());
}

void CAppSettings::initSettingsPath() {
    QTextCodec* codec = QTextCodec::codecForLocale();
    QString product = codec->toUnicode(m_strProductName.c_str());
    const QString studio = codec->toUnicode(m_strStudioName.c_str());
    GetAppHome();
    if (!studio.isEmpty()) {
        product.remove(studio, Qt::CaseSensitive);
    }
    product = product.trimmed();
    m_strSettingsPath = QStringLiteral("HKEY_CURRENT_USER\\Software\\") + studio +
                        QLatin1Char('\\') + product + QLatin1Char('\\') + currentUserName();
    qDebug("%s: %s", Q_FUNC_INFO, qUtf8Printable(m_strSettingsPath));
}

QString CAppSettings::getSetupConfigFilePath() const {
    return QStringLiteral("%1/%2").arg(QCoreApplication::applicationDirPath(), m_strSetupFileName);
}

QString CAppSettings::readInitialLanguage() {
    QSettings setup(getSetupConfigFilePath(), QSettings::IniFormat);
    const QString language = setup.value(QStringLiteral("SetupInfo/InitialLanguage")).toString();
    qDebug("%s: %s", Q_FUNC_INFO, qUtf8Printable(language));
    return language;
}

QString CAppSettings::loadDefaultLocaleInfo() {
    QSettings setup(getSetupConfigFilePath(), QSettings::IniFormat);
    const QString initial =
        setup.value(QStringLiteral("SetupInfo/InitialLanguage"), m_strDefaultLocale).toString();
    QString language = setup.value(lastUseLanguageKey(), initial).toString();
    QSettings userSetup(userSetupFilePath(m_strSetupFileName), QSettings::IniFormat);
    language = userSetup.value(lastUseLanguageKey(), language).toString();
    m_strDefaultLocale = language;
    qDebug("%s: %s", Q_FUNC_INFO, qUtf8Printable(language));
    return language;
}

void CAppSettings::saveDefaultLocaleInfo(const QString& language) {
    QSettings userSetup(userSetupFilePath(m_strSetupFileName), QSettings::IniFormat);
    userSetup.setValue(lastUseLanguageKey(), language);
    qDebug("%s: language = %s, user = %s", Q_FUNC_INFO, qUtf8Printable(language),
           qUtf8Printable(currentUserName()));
}

void CAppSettings::initRunLogPath() {
    const std::string folder = startRunLogFolder();
    m_strRunLogPath = folder.empty() ? std::string() : folder + "/" + kRunLogName;
}

void CAppSettings::moveRunLogToAppHome() {
    const std::string home = GetAppHome();
    if (home.empty()) {
        // Without a usable per-user folder the log stays where it started
        // rather than being moved to a path made from nothing.
        qWarning("%s: no per-user folder, the run log stays at %s", Q_FUNC_INFO,
                 m_strRunLogPath.c_str());
        return;
    }
    const std::string destination = home + "/" + kRunLogName;
    if (m_strRunLogPath == destination) {
        return;
    }
    struct stat started {};
    if (m_strRunLogPath.empty() || ::lstat(m_strRunLogPath.c_str(), &started) != 0) {
        // No log was made where it starts: nothing is lost by starting it
        // at its place in the per-user folder.
        m_strRunLogPath = destination;
        return;
    }
    // The name is the program's own: the log takes it whatever is there.
    const std::string why = RunLogMove::move(m_strRunLogPath, destination);
    if (!why.empty()) {
        // Pointed elsewhere, the log would go on where its lines are not
        // (a folder, a full disk): it stays whole where it started.
        qWarning("%s: the run log stays at %s: %s", Q_FUNC_INFO, m_strRunLogPath.c_str(),
                 why.c_str());
        return;
    }
    m_strRunLogPath = destination;
}

// Runs as the process starts (g_appSettings), before any log is set up:
// what it found is told by logUserFolders once one is.
void CAppSettings::initUserDefaultSysInfo() {
    m_strUserHomePath = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    m_strUserMusicPath = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    m_strUserMoviesPath = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    m_strUserPicturesPath = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    m_strUserDocumentsPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void CAppSettings::logUserFolders() const {
    qDebug("%s: home = %s", Q_FUNC_INFO, qUtf8Printable(m_strUserHomePath));
    qDebug("%s: music = %s", Q_FUNC_INFO, qUtf8Printable(m_strUserMusicPath));
    qDebug("%s: movies = %s", Q_FUNC_INFO, qUtf8Printable(m_strUserMoviesPath));
    qDebug("%s: pictures = %s", Q_FUNC_INFO, qUtf8Printable(m_strUserPicturesPath));
    qDebug("%s: documents = %s", Q_FUNC_INFO, qUtf8Printable(m_strUserDocumentsPath));
}
