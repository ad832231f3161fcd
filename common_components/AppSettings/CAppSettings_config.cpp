// Reading and checking the application configuration.

#include <tinyxml.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QTextCodec>

#include "BaseException.h"
#include "CAppSettings.h"
#include "XmlNesting.h"
#include "apppaths.h"
#include "sysutils_string.h"

namespace {

const char kTrimSet[] = " \r\n";
// The number tells two failures apart in the error text: 000001 is a key file that cannot be
// opened, 000002 an XML file that cannot be loaded.
const char kKeyFileMissing[] = "AppConfig not exist or syntax error[000001]";
const char kBadFormat[] = "AppConfig is bad format";
const char kXmlSyntax[] = "AppConfig not exist or syntax error[000002]";
const char kNoAppConfig[] = "can not find AppConfig root element.";

// Both halves must exist; a language with just one of them counts as absent. Existence is all that
// is tested, so opening either file can still fail later.
bool pairExists(const QString& language) {
    return QFile::exists(getSecretKeyPath(language)) &&
           QFile::exists(getApplicationDirAppconfigPath(language));
}

// Lower-case hex MD5 over the raw SHA-1 digest of the file; "" when the file
// cannot be read.
QString configDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // The second hash takes the 20 raw bytes, not their 40-character hex text, which would give
    // another result. The outcome is 32 lower-case characters, compared case-sensitively with the
    // key file's entry.
    const QByteArray sha1 = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    file.close();
    return QString::fromLatin1(QCryptographicHash::hash(sha1, QCryptographicHash::Md5).toHex());
}

}  // namespace

bool CAppSettings::ReadAppConfig(const QString& language) {
    qDebug("%s: '%s'", Q_FUNC_INFO, "Start to read the App Config Information");
    return TARVO_BOUNDARY(false, [&]() {
        readConfigFile(language);
        return true;
    });
}

// Settles on a language, checks the XML file against its key file, then copies the attributes into
// the members. With no pair for a requested "fr_FR" and an initial language "de_DE" that has one,
// "de_DE" is read. The failures found here add their error line before they throw, because the
// throw leaves the function.
void CAppSettings::readConfigFile(const QString& requested) {
    QString language = requested;
    if (!pairExists(language)) {
        language = readInitialLanguage();
        if (!pairExists(language)) {
            language = QStringLiteral("en_US");
            if (!pairExists(language)) {
                // Taken without a further test that the pair exists: if one of its files is
                // absent, the key or digest step below reports that.
                language.clear();
            }
        }
    }
    const QString keyPath = getSecretKeyPath(language);
    const QString xmlPath = getApplicationDirAppconfigPath(language);

    // Nothing of this program writes a plain copy of the configuration into
    // the temporary folder, so a file found under that name there is
    // somebody else's: it is left alone.

    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        appendConfigLog(kKeyFileMissing, 0);
        TARVO_THROW(ERR_NOT_FOUND, kKeyFileMissing);
    }
    QDataStream keyStream(&keyFile);
    keyStream.setVersion(m_nKeyStreamVersion);
    // The strings are stored in sequence, so all five are read though just the third is compared.
    // A key file that ends early leaves the rest empty, and the digest test then fails.
    QString values[5];
    for (QString& value : values) {
        keyStream >> value;
    }
    keyFile.close();

    const QString digest = configDigest(xmlPath);
    // The empty test matters: an unreadable XML file gives "", which would otherwise equal an
    // empty third entry.
    if (digest.isEmpty() || digest != values[2]) {
        // The message box shows the error text as its only explanation, so
        // this failure gets its line like every other one.
        appendConfigLog(kBadFormat, 0);
        TARVO_THROW(ERR_BAD_FORMAT, kBadFormat);
    }

    TiXmlDocument document;
    const QByteArray nativePath = QFile::encodeName(xmlPath);
    std::string why;
    if (!xmlnesting::loadFileWithinDepth(document, nativePath.toStdString(), TIXML_DEFAULT_ENCODING,
                                         &why)) {
        appendConfigLog(kXmlSyntax, 0);
        if (!document.Error()) {
            // Not TinyXML's own verdict (a file nested too deep for it to
            // read, say): the reason gets a line of its own.
            appendConfigLog(why, 0);
        }
        TARVO_THROW(ERR_NOT_FOUND, kXmlSyntax);
    }
    const TiXmlElement* root = document.FirstChildElement();
    const TiXmlElement* config = root ? root->FirstChildElement("AppConfig") : nullptr;
    if (!config) {
        appendConfigLog(kNoAppConfig, 0);
        TARVO_THROW(ERR_NOT_FOUND, kNoAppConfig);
    }

    // The digest, syntax and root checks are done by now, so a file refused by them has changed no
    // configuration value.
    readConfigElement(config, &m_strProductName, "APPS_PRODUCT_NAME", true);
    readConfigElement(config, &m_strVersion, "VERSION", true);
    readConfigElement(config, &m_strSDKVersion, "SDK_VERSION", true);
    readConfigElement(config, &m_strBuildDate, "BUILD_DATETIME", true);
    readConfigElement(config, &m_strProductTag, "product_tag", true);
    readConfigElement(config, &m_strPermitFormats, "PERMIT_FORMATS", false);
    readConfigElement(config, &m_strForbitFormats, "FORBIT_FORMATS", false);
    readConfigElement(config, &m_strPermitImportBDTailDirFormats,
                      "PERMIT_IMPORT_BD_TAIL_DIR_FORMATS", false);
    readConfigElement(config, &m_strPermitImportDVDTailDirFormats,
                      "PERMIT_IMPORT_DVD_TAIL_DIR_FORMATS", false);
    readConfigElement(config, &m_strPermitImportDVDFileFormats, "PERMIT_IMPORT_DVD_FILE_FORMATS",
                      false);
    readConfigElement(config, &m_strPermitImportBDFileFormats, "PERMIT_IMPORT_BD_FILE_FORMATS",
                      false);
    readConfigElement(config, &m_strLimitFullDiscCopyFormats,
                      "LIMIT_FULLDISCCOPY_BDDVD_FILE_FORMATS", false);
    readConfigElement(config, &m_strKeyWord, "APPS_KEYWORD", true);
    readConfigElement(config, &m_strAppGUID, "APP_GUID", true);
    readConfigElement(config, &m_strUpdateUrl, "APPS_UPDATE_URL", false);
    readConfigElement(config, &m_strEmailUrl, "APPS_EMAIL_URL", false);
    readConfigElement(config, &m_strHelpUrl, "APPS_HELP_URL", false);
    readConfigElement(config, &m_strHomePageUrl, "APPS_HOME_PAGE_URL", false);
    readConfigElement(config, &m_strLongCopyright, "info_copyright", true);
    readConfigElement(config, &m_strEvaluatePageUrl, "APPS_EVALUATE_PAGE_URL", false);
    readConfigElement(config, &m_strInfoWindowPageUrl, "APPS_INFO_WINDOW_PAGE_URL", false);

    // Has to be emptied between uses, because an absent attribute leaves it untouched: without
    // that, a missing BRAND_KIND after PRODUCT_KIND "video" would make "video" the studio name.
    std::string scratch;
    readConfigElement(config, &scratch, "PRODUCT_KIND", true);
    parseProductKind(scratch);
    scratch.clear();
    readConfigElement(config, &scratch, "BRAND_KIND", true);
    parseBrandKind(scratch);
    scratch.clear();
    readConfigElement(config, &scratch, "PRODUCT_UPDATE_MODE", false);
    parseProductUpdateMode(scratch);

    // Both steps come last because they use values read above: the first needs the update address
    // and mode, the second the studio and keyword that name the per-user folder.
    checkUpdateInfo();
    moveRunLogToAppHome();
}

// Copies one attribute into target, or leaves target as it was when the attribute is absent. The
// required flag affects the log level of an empty value, critical instead of debug; it does not
// make the reading fail.
void CAppSettings::readConfigElement(const TiXmlElement* element, std::string* target,
                                     const char* name, bool required) {
    if (!element || !target || !name) {
        return;
    }
    const char* value = element->Attribute(name);
    if (!value) {
        qDebug("%s:( ##No have the  '%s' item##)", Q_FUNC_INFO, name);
        return;
    }
    *target = value;
    if (target->empty() && required) {
        qCritical("%s:( '%s' = '%s')", Q_FUNC_INFO, name, value);
    } else {
        qDebug("%s:( '%s' = '%s')", Q_FUNC_INFO, name, value);
    }
}

// Looks for words inside the text, and the first match wins: "DVD Video" gives 1, not 2, as
// "video" is tested first. An empty text gives 0.
void CAppSettings::parseProductKind(const std::string& text) {
    const std::string kind = TarvoBased::to_lower_case(TarvoBased::trim_string(text, kTrimSet));
    if (kind.find("video") != std::string::npos) {
        m_nProductKind = 1;
    } else if (kind.find("dvd") != std::string::npos) {
        m_nProductKind = 2;
    } else if (kind.find("bluray") != std::string::npos) {
        m_nProductKind = 3;
    } else if (kind.find("ultimate") != std::string::npos) {
        m_nProductKind = 4;
    } else {
        m_nProductKind = 0;
    }
}

// Case is kept, since the text itself becomes the studio name; "None" is matched with its capital.
void CAppSettings::parseBrandKind(const std::string& text) {
    const std::string brand = TarvoBased::trim_string(text, kTrimSet);
    if (brand.find("None") != std::string::npos) {
        m_nBrandKind = 0;
        m_strStudioName.clear();
    } else {
        m_nBrandKind = 2;
        m_strStudioName = brand;
    }
}

// "updatefromtoolandweb" contains "updatefromtool", so the longer word has to be tested first. A
// text that matches nothing, such as "" for an absent attribute, leaves the mode as it was.
void CAppSettings::parseProductUpdateMode(const std::string& text) {
    const std::string mode = TarvoBased::to_lower_case(TarvoBased::trim_string(text, kTrimSet));
    if (mode.find("noupdate") != std::string::npos) {
        m_eUpdateMode = PUM_NoUpdate;
    } else if (mode.find("updatefromtoolandweb") != std::string::npos) {
        m_eUpdateMode = PUM_UpdateFromToolAndWeb;
    } else if (mode.find("updatefromtool") != std::string::npos) {
        m_eUpdateMode = PUM_UpdateFromTool;
    } else if (mode.find("updatefromweb") != std::string::npos) {
        m_eUpdateMode = PUM_UpdateFromWeb;
    } else if (mode.find("unknown") != std::string::npos) {
        m_eUpdateMode = PUM_Unknown;
    }
}

void CAppSettings::checkUpdateInfo() {
    m_bUpdateEnable =
        !m_strUpdateUrl.empty() && m_eUpdateMode != PUM_NoUpdate && m_eUpdateMode != PUM_Unknown;
    qDebug("%s: %s", Q_FUNC_INFO,
           m_bUpdateEnable
               ? "Check update information, updateUrl or update program: result = Enable"
               : "Check update information, updateUrl or update program: result = UnEnable");
}

// Adds to what is there, so lines of several readings pile up in order. kBadFormat becomes
// "[Error:]AppConfig is bad format" and a line end.
void CAppSettings::appendConfigLog(const std::string& message, int /*kind*/) {
    m_strConfigError += "[Error:]";
    m_strConfigError += message;
    m_strConfigError += "\n";
    m_bConfigError = true;
}
