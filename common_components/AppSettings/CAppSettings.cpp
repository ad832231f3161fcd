/*
 * Builds the process-wide settings object and hands out its values. The constructor fills in the
 * disc-name defaults and starts the user folder and run log set-up; ReadAppConfig later overwrites
 * the members with what the configuration holds. The getters return copies, many of them through
 * one helper that also writes the value to the debug log. A caller that wants configured values
 * must therefore ask after a reading, not keep an earlier copy.
 */
#include "CAppSettings.h"

#include <QDebug>
#include <QTextCodec>

// The order of construction across source files is not fixed, so another file's static object must
// not read this one while it is being built itself.
CAppSettings g_appSettings;

namespace {

// The list defaults of the disc folder names and image suffixes.
const char kDefaultBDTailDirs[] = "BDMV|BDAV";
const char kDefaultDVDTailDirs[] = "VIDEO_TS";
const char kDefaultDVDFileFormats[] = "ISO|IFO";
const char kDefaultBDFileFormats[] = "ISO";
const char kDefaultLimitFullDiscCopy[] = "ISO";

// Q_FUNC_INFO is expanded in the calling getter, so the log line names that getter and not this
// helper. The value goes in as an argument, so a '%' in it is printed as it stands.
std::string logged(const char* signature, const std::string& value) {
    qDebug("%s: %s", signature, value.c_str());
    return value;
}

QString fromLocal8Bit(const std::string& text) {
    return QTextCodec::codecForLocale()->toUnicode(text.data(), static_cast<int>(text.size()));
}

}  // namespace

// A reading leaves a member alone when its attribute is absent, so these lists stay in force then;
// an attribute that is present but empty replaces its list with "".
CAppSettings::CAppSettings()
    : m_strPermitImportBDTailDirFormats(kDefaultBDTailDirs),
      m_strPermitImportDVDTailDirFormats(kDefaultDVDTailDirs),
      m_strPermitImportDVDFileFormats(kDefaultDVDFileFormats),
      m_strPermitImportBDFileFormats(kDefaultBDFileFormats),
      m_strLimitFullDiscCopyFormats(kDefaultLimitFullDiscCopy),
      m_strDefaultLocale(QStringLiteral("en_US")),
      m_strSetupFileName(QStringLiteral("setup.ini")) {
    initUserDefaultSysInfo();
    initRunLogPath();
}

CAppSettings::~CAppSettings() = default;

std::string CAppSettings::GetConfigErrorText() const {
    return m_strConfigError;
}

std::string CAppSettings::GetProductName() const {
    return logged(Q_FUNC_INFO, m_strProductName);
}
std::string CAppSettings::GetVersion() const {
    return logged(Q_FUNC_INFO, m_strVersion);
}
std::string CAppSettings::GetSDKVersion() const {
    return logged(Q_FUNC_INFO, m_strSDKVersion);
}
std::string CAppSettings::GetBuildDate() const {
    return logged(Q_FUNC_INFO, m_strBuildDate);
}
std::string CAppSettings::GetLongCopyright() const {
    return logged(Q_FUNC_INFO, m_strLongCopyright);
}
std::string CAppSettings::GetAppsKeyWord() const {
    return logged(Q_FUNC_INFO, m_strKeyWord);
}
std::string CAppSettings::GetUpdateUrl() const {
    return logged(Q_FUNC_INFO, m_strUpdateUrl);
}
std::string CAppSettings::GetEmailUrl() const {
    return logged(Q_FUNC_INFO, m_strEmailUrl);
}
// Empty when BRAND_KIND contained "None".
std::string CAppSettings::GetStudioName() const {
    return logged(Q_FUNC_INFO, m_strStudioName);
}
std::string CAppSettings::GetHelpUrl() const {
    return logged(Q_FUNC_INFO, m_strHelpUrl);
}
std::string CAppSettings::GetAppGUID() const {
    return logged(Q_FUNC_INFO, m_strAppGUID);
}
std::string CAppSettings::GetHomePageURL() const {
    return logged(Q_FUNC_INFO, m_strHomePageUrl);
}
std::string CAppSettings::GetPermitFormats() const {
    return logged(Q_FUNC_INFO, m_strPermitFormats);
}
std::string CAppSettings::GetForbitFormats() const {
    return logged(Q_FUNC_INFO, m_strForbitFormats);
}
std::string CAppSettings::GetPermitImportBDTailDirFormats() const {
    return logged(Q_FUNC_INFO, m_strPermitImportBDTailDirFormats);
}
std::string CAppSettings::GetPermitImportDVDTailDirFormats() const {
    return logged(Q_FUNC_INFO, m_strPermitImportDVDTailDirFormats);
}
std::string CAppSettings::GetPermitImportDVDFileFormats() const {
    return logged(Q_FUNC_INFO, m_strPermitImportDVDFileFormats);
}
std::string CAppSettings::GetPermitImportBDFileFormats() const {
    return logged(Q_FUNC_INFO, m_strPermitImportBDFileFormats);
}
std::string CAppSettings::GetLimitFullDiscCopyBDDVDFileFormats() const {
    return logged(Q_FUNC_INFO, m_strLimitFullDiscCopyFormats);
}
std::string CAppSettings::GetEvaluatePageUrl() const {
    return m_strEvaluatePageUrl;
}

QString CAppSettings::GetProductTag() const {
    qDebug("%s: %s", Q_FUNC_INFO, m_strProductTag.c_str());
    return fromLocal8Bit(m_strProductTag);
}

QString CAppSettings::GetInfoWindowPageUrl() const {
    return fromLocal8Bit(m_strInfoWindowPageUrl);
}

int CAppSettings::GetProductKind() const {
    return m_nProductKind;
}

int CAppSettings::GetBrandKind() const {
    return m_nBrandKind;
}

ProductUpdateMode CAppSettings::GetProductUpdateMode() const {
    qDebug("%s: %d", Q_FUNC_INFO, static_cast<int>(m_eUpdateMode));
    return m_eUpdateMode;
}

// False until a reading reaches checkUpdateInfo, which works it out from the update address and
// mode.
bool CAppSettings::GetUpdateEnable() const {
    qDebug("%s: %s", Q_FUNC_INFO,
           m_bUpdateEnable ? "Update feature is enable" : "Update feature is unenable");
    return m_bUpdateEnable;
}

// All three outputs are written even when the answer is false. Flags false, true, false give true.
bool CAppSettings::GetGPUSupport(bool& first, bool& second, bool& third) const {
    first = m_bGPUSupport[0];
    second = m_bGPUSupport[1];
    third = m_bGPUSupport[2];
    return first || second || third;
}

// The decode and encode switches are separate and keep their values.
void CAppSettings::SetGPUSupport(bool first, const bool& second, bool third) {
    m_bGPUSupport[0] = first;
    m_bGPUSupport[1] = second;
    m_bGPUSupport[2] = third;
}
