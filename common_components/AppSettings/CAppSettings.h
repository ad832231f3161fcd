// CAppSettings: which product this is and how it is configured, where the
// user's files live and which interface language is in use.
//
// There is one instance, g_appSettings, built by static initialisation before
// main runs; every component reads it directly. main fills it from the
// application configuration ("appconfig.xml" beside the executable, accepted
// only when its ".key" companion carries the right digest); the main window
// reads the configuration again when the interface language changes.
//
// Thread: the GUI thread only; the object has no lock. 8-bit texts are the
// attribute texts exactly as the XML reader delivers them (UTF-8).
#pragma once

#include <string>

#include <QDate>
#include <QString>

class TiXmlElement;

// The update modes of "PRODUCT_UPDATE_MODE".
enum ProductUpdateMode {
    PUM_NoUpdate = 0,
    PUM_UpdateFromTool = 1,
    PUM_UpdateFromWeb = 2,
    PUM_UpdateFromToolAndWeb = 4,
    PUM_Unknown = 64,
};

// The product kinds GetProductKind answers.
enum ProductKind { kUnknownProduct = 0, kVideo = 1, kDVD = 2, kBluray = 3, kUltimate = 4 };

class CAppSettings {
public:
    CAppSettings();
    ~CAppSettings();
    CAppSettings(const CAppSettings&) = delete;
    CAppSettings& operator=(const CAppSettings&) = delete;

    // ---- Reading the configuration --------------------------------------

    // Reads the configuration pair for language (falling back to the setup
    // file's initial language, "en_US" and no language). Interface boundary:
    // false after a failure, described in the calling thread's error object
    // and, for most failures, as a "[Error:]" line in the error text. Values
    // read before a failure stay. On success the run log moves into the
    // per-user folder.
    bool ReadAppConfig(const QString& language);
    // The "[Error:]" lines collected so far, each ending with "\n".
    std::string GetConfigErrorText() const;
    // Whether any failure line was added.
    bool HasConfigError() const { return m_bConfigError; }

    // ---- Configuration values (each std::string getter logs its value) ---

    std::string GetProductName() const;
    std::string GetVersion() const;
    std::string GetSDKVersion() const;
    std::string GetBuildDate() const;
    std::string GetLongCopyright() const;
    std::string GetAppsKeyWord() const;
    std::string GetUpdateUrl() const;
    std::string GetEmailUrl() const;
    std::string GetStudioName() const;
    std::string GetHelpUrl() const;
    std::string GetAppGUID() const;
    std::string GetHomePageURL() const;
    std::string GetPermitFormats() const;
    std::string GetForbitFormats() const;
    std::string GetPermitImportBDTailDirFormats() const;
    std::string GetPermitImportDVDTailDirFormats() const;
    std::string GetPermitImportDVDFileFormats() const;
    std::string GetPermitImportBDFileFormats() const;
    std::string GetLimitFullDiscCopyBDDVDFileFormats() const;
    std::string GetEvaluatePageUrl() const;
    // The two texts converted through the locale's codec.
    QString GetProductTag() const;
    QString GetInfoWindowPageUrl() const;
    // 0 unknown, 1 video, 2 dvd, 3 bluray, 4 ultimate (ProductKind).
    int GetProductKind() const;
    // 0 no brand, 2 named brand (1 only before the first reading).
    int GetBrandKind() const;
    ProductUpdateMode GetProductUpdateMode() const;
    bool GetUpdateEnable() const;

    // ---- Product and hardware-acceleration switches (main window) --------

    bool IsPreviewEnabled() const { return m_bPreviewEnabled; }
    void SetPreviewEnabled(bool enabled) { m_bPreviewEnabled = enabled; }
    bool IsEditEnabled() const { return m_bEditEnabled; }
    void SetEditEnabled(bool enabled) { m_bEditEnabled = enabled; }
    // Copies the three capability flags out; true when any is set.
    bool GetGPUSupport(bool& first, bool& second, bool& third) const;
    void SetGPUSupport(bool first, const bool& second, bool third);
    bool IsGPUDecodeEnabled() const { return m_bGPUDecode; }
    void SetGPUDecodeEnabled(bool enabled) { m_bGPUDecode = enabled; }
    bool IsGPUEncodeEnabled() const { return m_bGPUEncode; }
    void SetGPUEncodeEnabled(bool enabled) { m_bGPUEncode = enabled; }

    // ---- Per-user folders, interface language, settings path -------------

    // The per-user data folder (XDG data home / studio / keyword), created
    // when missing; "" when it cannot be made or written (a critical log line
    // says why; a later call tries again). Never throws.
    std::string GetAppHome();
    // GetAppHome with a trailing "/".
    std::string GetAppHomeDir();
    // "HKEY_CURRENT_USER\Software\<studio>\<product>\<user>"; "" before
    // initSettingsPath. openUserSettings (usersettings.h) maps it to the
    // per-user settings file.
    QString GetSettingsPath() const { return m_strSettingsPath; }
    void initSettingsPath();
    QString GetDefaultLocale() const { return m_strDefaultLocale; }
    void SetDefaultLocale(const QString& locale) { m_strDefaultLocale = locale; }
    // The user's last language from "setup.ini", else the installer's
    // initial one, else the current one; stored as the interface language.
    QString loadDefaultLocaleInfo();
    // Stores language as this user's last language in "setup.ini".
    void saveDefaultLocaleInfo(const QString& language);
    // "SetupInfo/InitialLanguage" of "setup.ini"; "" when absent.
    QString readInitialLanguage();
    QString getSetupConfigFilePath() const;
    std::string GetRunLogPath() const { return m_strRunLogPath; }
    void SetRunLogPath(const char* path) { m_strRunLogPath = path ? path : ""; }
    // Moves the run log into the per-user folder (see the .cpp for the rule
    // when that folder is unusable).
    void moveRunLogToAppHome();
    QString GetUserHomePath() const { return m_strUserHomePath; }
    QString GetUserMusicPath() const { return m_strUserMusicPath; }
    QString GetUserMoviesPath() const { return m_strUserMoviesPath; }
    QString GetUserPicturesPath() const { return m_strUserPicturesPath; }
    QString GetUserDocumentsPath() const { return m_strUserDocumentsPath; }
    void initUserDefaultSysInfo();
    // The user's folders found at the start, as debug lines (Qt's): called
    // once Qt's messages go to the run log.
    void logUserFolders() const;
    void initRunLogPath();

    // ---- Kept for the main window, which reads and writes them directly ---

    int m_nUpdateDays = 7;
    int m_nUpdateActMode = 2;
    QDate m_dateNextUpdate;

private:
    void readConfigFile(const QString& language);
    void readConfigElement(const TiXmlElement* element, std::string* target, const char* name,
                           bool required);
    void parseProductKind(const std::string& text);
    void parseBrandKind(const std::string& text);
    void parseProductUpdateMode(const std::string& text);
    void checkUpdateInfo();
    void appendConfigLog(const std::string& message, int kind);

    std::string m_strStudioName;
    std::string m_strProductName;
    std::string m_strVersion;
    std::string m_strSDKVersion;
    std::string m_strBuildDate;
    std::string m_strProductTag;
    std::string m_strHomePageUrl;
    std::string m_strEmailUrl;
    std::string m_strUpdateUrl;
    std::string m_strHelpUrl;
    std::string m_strKeyWord;
    std::string m_strPermitFormats;
    std::string m_strForbitFormats;
    std::string m_strPermitImportBDTailDirFormats;
    std::string m_strPermitImportDVDTailDirFormats;
    std::string m_strPermitImportDVDFileFormats;
    std::string m_strPermitImportBDFileFormats;
    std::string m_strLimitFullDiscCopyFormats;
    std::string m_strAppGUID;
    std::string m_strLongCopyright;
    std::string m_strEvaluatePageUrl;
    std::string m_strInfoWindowPageUrl;
    int m_nProductKind = 1;
    int m_nBrandKind = 1;
    ProductUpdateMode m_eUpdateMode = PUM_UpdateFromTool;
    bool m_bUpdateEnable = false;
    bool m_bPreviewEnabled = true;
    bool m_bEditEnabled = true;

    std::string m_strRunLogPath;
    QString m_strUserHomePath;
    QString m_strDefaultLocale;
    QString m_strSettingsPath;
    QString m_strUserMusicPath;
    QString m_strUserMoviesPath;
    QString m_strUserPicturesPath;
    QString m_strUserDocumentsPath;

    std::string m_strConfigError;
    bool m_bConfigError = false;
    QString m_strSetupFileName;
    int m_nKeyStreamVersion = 12;
    bool m_bGPUSupport[3] = {false, false, false};
    bool m_bGPUDecode = false;
    bool m_bGPUEncode = true;
};

extern CAppSettings g_appSettings;
