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
#include "OwnedPath.h"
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

// Where the identity of the run log this program last moved into the
// per-user folder is kept (the user's setup file): the proof that the file
// at the log's name there is that log, which the next run may replace.
const char kRunLogMadeKey[] = "RunLog/Made";

// Device, inode, type, birth time, generation ("-": none) and the file
// system's name (FileSystemName.h; "-": none), which tells the file again
// once its file system is mounted on another device. An identity kept
// before the name was (five fields) is read with none.
QString identityText(const TarvoBased::FileIdentity& made) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(static_cast<qulonglong>(made.device))
        .arg(static_cast<qulonglong>(made.inode))
        .arg(static_cast<qulonglong>(made.type))
        .arg(static_cast<qlonglong>(made.birth))
        .arg(made.hasGeneration ? QString::number(made.generation) : QStringLiteral("-"))
        .arg(made.fileSystem.empty() ? QStringLiteral("-")
                                     : QString::fromStdString(made.fileSystem));
}

bool identityFromText(const QString& text, TarvoBased::FileIdentity* made) {
    const QStringList fields = text.split(QLatin1Char(' '));
    bool ok[4] = {false, false, false, false};
    if (fields.size() != 5 && fields.size() != 6) {
        return false;
    }
    made->fileSystem = fields.size() == 6 && fields[5] != QLatin1String("-")
                           ? fields[5].toStdString()
                           : std::string();
    made->device = static_cast<dev_t>(fields[0].toULongLong(&ok[0]));
    made->inode = static_cast<ino_t>(fields[1].toULongLong(&ok[1]));
    made->type = static_cast<mode_t>(fields[2].toULongLong(&ok[2]));
    made->birth = fields[3].toLongLong(&ok[3]);
    made->hasGeneration = fields[4] != QLatin1String("-");
    made->generation = made->hasGeneration ? fields[4].toUInt() : 0;
    return ok[0] && ok[1] && ok[2] && ok[3];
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
    // The log this run writes, made when it started; it replaces only the
    // log an earlier run moved there, proven by the identity kept then.
    TarvoBased::FileIdentity log;
    if (!TarvoBased::identify(m_strRunLogPath, &log)) {
        qWarning("%s: the run log %s is not there to move", Q_FUNC_INFO, m_strRunLogPath.c_str());
        return;
    }
    QSettings store(userSetupFilePath(m_strSetupFileName), QSettings::IniFormat);
    TarvoBased::FileIdentity earlier;
    const bool known =
        identityFromText(store.value(QLatin1String(kRunLogMadeKey)).toString(), &earlier);
    std::string givenUpAt;
    const TarvoBased::StillOutcome moved = TarvoBased::renameIfStill(
        m_strRunLogPath, log, destination, known ? &earlier : nullptr, &givenUpAt);
    if (!moved.done()) {
        qWarning(
            "%s: the run log stays at %s: %s is not the log an earlier run left there, or "
            "its file system cannot show it is",
            Q_FUNC_INFO, m_strRunLogPath.c_str(), destination.c_str());
        return;
    }
    if (!givenUpAt.empty()) {
        (void)TarvoBased::removeGivenUp(givenUpAt, earlier);
    }
    store.setValue(QLatin1String(kRunLogMadeKey), identityText(log));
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
