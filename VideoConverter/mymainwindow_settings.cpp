// The main window's per-user settings: read once during construction with
// a default and a check for every value, written once by Release.
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "CAppSettings.h"
#include "ConversionDialog.h"
#include "LeftBehind.h"
#include "LeftBehindNotice.h"
#include "StaleOutputSweep.h"
#include "mymainwindow.h"
#include "sysutils_env.h"
#include "usersettings.h"

namespace {

// Moves the user's settings between the QSettings store and two places in memory, the window's
// members and the global g_appSettings. Reading replaces unusable values as it goes, and writing
// saves what memory holds without further checks, under the same group and key names, which have
// to match letter for letter. Reading also acts on the output folder: it may create it, has it
// watched and hands it to the sweep, so the folder must be settled first. The GPU switches are
// held twice, as stored and as in effect, so that writing can keep the user's choice.
constexpr int kDefaultSnapFormat = 2;
// Counts, not largest values: snap formats run from 0 to 3, the two modes below from 0 to 2.
constexpr unsigned kSnapFormatCount = 4;
constexpr unsigned kNameFileModeCount = 3;
constexpr unsigned kCPUUseModeCount = 3;
// Both the default and the upper limit of ProcessCount: a stored 0 or 5 is read as 4.
constexpr unsigned kMaxProcessCount = 4;

// Asks the file system at the time of the call, so a folder removed since the last run fails, as
// does a path that names a file.
bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// An int read with its default, taken back to the default when it lies
// outside 0 .. count - 1 (negative values included).
int intInRange(QSettings& store, const char* key, int fallback, unsigned count) {
    // A stored text that is no number gives 0, which is in range and stays; the fallback passed
    // here serves a missing key.
    const int value = store.value(QLatin1String(key), fallback).toInt();
    // One comparison covers both ends, since a negative number cast to unsigned becomes huge. For
    // snapFormat, 3 stays, while 4 and -1 become 2.
    return static_cast<unsigned>(value) < count ? value : fallback;
}

}  // namespace

void MyMainWindow::readSettings() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("start reading application settings", "开始读取应用程序设置"));
    qDebug("%s, The path = %s", Q_FUNC_INFO, qUtf8Printable(g_appSettings.GetSettingsPath()));

    const QString movies = g_appSettings.GetUserMoviesPath();
    const unsigned processors = static_cast<unsigned>(TarvoBased::get_cpu_count());
    std::unique_ptr<QSettings> store = openUserSettings();

    store->beginGroup(QStringLiteral("Settings"));
    m_strLastOpenFileDir = store->value(QStringLiteral("lastOpenFileDir"), QString()).toString();
    // Only emptiness is tested for the two last-open folders; a path that no longer exists is
    // kept.
    if (m_strLastOpenFileDir.isEmpty()) {
        m_strLastOpenFileDir = movies;
    }
    m_strLastOpenFolderDir =
        store->value(QStringLiteral("lastOpenFolderDir"), QString()).toString();
    if (m_strLastOpenFolderDir.isEmpty()) {
        m_strLastOpenFolderDir = movies;
    }
    const QString language = store->value(QStringLiteral("language"), QString()).toString();
    // Without a stored language, m_strLanguage keeps the value it had before this call.
    if (!language.isEmpty()) {
        m_strLanguage = language;
    }

    // The stored values stay in their own members because writeSettings needs them when the
    // switches in effect were forced off.
    m_bStoredGPUDecode = store->value(QStringLiteral("DecoderEnable"), false).toBool();
    m_bStoredGPUEncode = store->value(QStringLiteral("EncoderEnable"), true).toBool();
    g_appSettings.SetGPUDecodeEnabled(m_bStoredGPUDecode);
    g_appSettings.SetGPUEncodeEnabled(m_bStoredGPUEncode);

    m_strLastBDDVDImportPath =
        store->value(QStringLiteral("BDDVDlastImportPath"), QString()).toString();
    if (!isFolder(m_strLastBDDVDImportPath)) {
        m_strLastBDDVDImportPath = movies;
    }
    m_strLastBDDVDImportFilePath =
        store->value(QStringLiteral("BDDVDLastImportFilePath"), QString()).toString();
    // Either a file or a folder passes here, and the fallback is a folder, so this member does not
    // always name a file.
    if (m_strLastBDDVDImportFilePath.isEmpty() ||
        !QFileInfo::exists(m_strLastBDDVDImportFilePath)) {
        m_strLastBDDVDImportFilePath = movies;
    }
    m_strOutputDir = store->value(QStringLiteral("OutputDir"), QString()).toString();
    if (!isFolder(m_strOutputDir)) {
        m_strOutputDir = movies;
        // A fresh home may lack its videos folder; as the default output
        // folder it is made now, so the status line can measure its drive
        // and the watcher has a folder to watch.
        if (!movies.isEmpty() && !QDir().mkpath(movies)) {
            qWarning("%s: cannot create the output folder %s", Q_FUNC_INFO, qUtf8Printable(movies));
        }
    }
    addPathToFileInfoWatcher(m_pFileInfoWatcher, m_strOutputDir);
    // What killed or crashed runs left wherever they wrote; conversions
    // that are running keep theirs. What a sweep must leave in place is
    // told over this window as soon as it is known, the start's sweep's
    // above all; what a batch leaves, its conversion window tells.
    LeftBehind::listen();
    // Takes m_strOutputDir after its fallback, as bytes in Qt's file name encoding.
    m_staleOutputSweep =
        std::make_unique<StaleOutputSweep>(QFile::encodeName(m_strOutputDir).toStdString());
    // The lambda reads the window's state whenever it is called, not now. It captures this, so the
    // notice must not outlive the window.
    m_leftBehindNotice = std::make_unique<LeftBehindNotice>(this, [this] {
        return m_bDispatchRunning ||
               (m_pConversionDialog != nullptr && m_pConversionDialog->isVisible());
    });

    m_strSnapSavePath =
        store->value(QStringLiteral("snapSavePath"), QString()).toString().trimmed();
    if (m_strSnapSavePath.isEmpty()) {
        m_strSnapSavePath = g_appSettings.GetUserPicturesPath();
    }
    m_nSnapFormat = intInRange(*store, "snapFormat", kDefaultSnapFormat, kSnapFormatCount);
    m_nNameFileMode = intInRange(*store, "nameFileMode", 0, kNameFileModeCount);
    m_bSnapDeinterlace = store->value(QStringLiteral("snapDeinterlace"), false).toBool();
    m_nCPUUseMode = intInRange(*store, "CPUUseMode", 0, kCPUUseModeCount);
    m_nCPUCount = store->value(QStringLiteral("CPUCount"), processors).toUInt();
    // A count stored on a larger machine is cut down: 16 on 8 processors becomes 8. Text that is
    // no number reads as 0 and also ends as the processor count.
    if (m_nCPUCount < 1 || m_nCPUCount > processors) {
        m_nCPUCount = processors;
    }
    m_nProcessCount = store->value(QStringLiteral("ProcessCount"), kMaxProcessCount).toUInt();
    if (m_nProcessCount < 1 || m_nProcessCount > kMaxProcessCount) {
        m_nProcessCount = kMaxProcessCount;
    }
    m_bShowWebViewAgain = store->value(QStringLiteral("ShowWebViewAgain"), false).toBool();
    store->endGroup();

    store->beginGroup(QStringLiteral("Update"));
    const int days =
        store->value(QStringLiteral("updateDays"), g_appSettings.m_nUpdateDays).toInt();
    const int mode =
        store->value(QStringLiteral("updateActMode"), g_appSettings.m_nUpdateActMode).toInt();
    QDate next = store->value(QStringLiteral("nextUpdateDate")).toDate();
    // A missing or unreadable date is invalid. With 7 days, a first start on the 1st sets the 8th.
    if (!next.isValid()) {
        next = QDate::currentDate().addDays(days);
    }
    // Written back at once, so a date computed here survives a run that ends without
    // writeSettings; otherwise each such start would count anew.
    store->setValue(QStringLiteral("updateDays"), days);
    store->setValue(QStringLiteral("nextUpdateDate"), next);
    store->setValue(QStringLiteral("updateActMode"), mode);
    store->endGroup();
    g_appSettings.m_nUpdateDays = days;
    g_appSettings.m_nUpdateActMode = mode;
    g_appSettings.m_dateNextUpdate = next;
}

// The store is local, so QSettings writes out pending changes at the latest when it is destroyed
// on return.
void MyMainWindow::writeSettings() {
    qDebug("%s", Q_FUNC_INFO);
    qDebug("%s %d, The path = %s", Q_FUNC_INFO, __LINE__,
           qUtf8Printable(g_appSettings.GetSettingsPath()));
    std::unique_ptr<QSettings> store = openUserSettings();

    // Switches turned off only because this machine shows no GPU keep the
    // user's stored choice.
    const bool decode =
        m_bGPUSwitchesForcedOff ? m_bStoredGPUDecode : g_appSettings.IsGPUDecodeEnabled();
    // If the stored choice was on and the switch was forced off, on is saved.
    const bool encode =
        m_bGPUSwitchesForcedOff ? m_bStoredGPUEncode : g_appSettings.IsGPUEncodeEnabled();

    // Fallbacks are saved like choices: an output folder that was missing at the start is replaced
    // in the store by the movies path, unless another was set since.
    store->beginGroup(QStringLiteral("Settings"));
    store->setValue(QStringLiteral("lastOpenFileDir"), m_strLastOpenFileDir);
    store->setValue(QStringLiteral("lastOpenFolderDir"), m_strLastOpenFolderDir);
    store->setValue(QStringLiteral("language"), m_strLanguage);
    store->setValue(QStringLiteral("DecoderEnable"), decode);
    store->setValue(QStringLiteral("EncoderEnable"), encode);
    store->setValue(QStringLiteral("BDDVDlastImportPath"), m_strLastBDDVDImportPath);
    store->setValue(QStringLiteral("BDDVDLastImportFilePath"), m_strLastBDDVDImportFilePath);
    store->setValue(QStringLiteral("OutputDir"), m_strOutputDir);
    store->setValue(QStringLiteral("snapSavePath"), m_strSnapSavePath);
    store->setValue(QStringLiteral("snapFormat"), m_nSnapFormat);
    store->setValue(QStringLiteral("nameFileMode"), m_nNameFileMode);
    store->setValue(QStringLiteral("snapDeinterlace"), m_bSnapDeinterlace);
    store->setValue(QStringLiteral("CPUUseMode"), m_nCPUUseMode);
    store->setValue(QStringLiteral("CPUCount"), m_nCPUCount);
    store->setValue(QStringLiteral("ProcessCount"), m_nProcessCount);
    store->endGroup();

    store->beginGroup(QStringLiteral("Update"));
    store->setValue(QStringLiteral("updateDays"), g_appSettings.m_nUpdateDays);
    // Counted from the day of writing, not taken from m_dateNextUpdate: 7 days written on the 10th
    // give the 17th.
    store->setValue(QStringLiteral("nextUpdateDate"),
                    QDate::currentDate().addDays(g_appSettings.m_nUpdateDays));
    store->setValue(QStringLiteral("updateActMode"), g_appSettings.m_nUpdateActMode);
    store->endGroup();
}
