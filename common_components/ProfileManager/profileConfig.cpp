#include "profileConfig.h"

#include <QDebug>
#include <QFileInfo>

#include "AVBased/profile.h"
#include "CXMLDocument.h"
#include "profileConfig_docs.h"
#include "profile_errors.h"
#include "profile_node_manager.h"

ProfileConfig::ProfileConfig(ProfileNodeManager* manager) : m_manager(manager) {
    m_viewSettings.insert(0, 1);
    m_viewSettings.insert(1, 0);
    if (m_manager != nullptr) {
        m_manager->m_config = this;
    }
}

ProfileConfig::~ProfileConfig() = default;

// ---- Icons ---------------------------------------------------------------------

bool ProfileConfig::lookupIcon(const QString& folder, const QString& key, QVariant& out) {
    return PROFILE_RECORD(false, [&] {
        auto cached = m_icons.find(key);
        if (cached == m_icons.end()) {
            const QString path = folder + key + QStringLiteral(".png");
            if (!QFileInfo::exists(path)) {
                return false;
            }
            QPixmap pixmap;
            if (!pixmap.load(path)) {
                qWarning() << Q_FUNC_INFO << "cannot read icon" << path;
                return false;
            }
            cached = m_icons.emplace(key, pixmap).first;
        }
        out = QVariant::fromValue(static_cast<const QPixmap*>(&cached->second));
        return true;
    });
}

bool ProfileConfig::lookupAnyIcon(const QString& key, QVariant& out) {
    return lookupIcon(m_customDir, key, out) || lookupIcon(m_iconDir, key, out);
}

void ProfileConfig::ondataFromCatNode(QVariant& out, QVariant key, CatData*) {
    lookupAnyIcon(key.toString(), out);
}

void ProfileConfig::ondataFromLnkNode(QVariant& out, QVariant key, LnkData* link) {
    QString name = key.toString();
    // A Custom or Recent link asks for its base profile's icon, whatever
    // the request (its star mark too).
    if (link != nullptr && (isCustomID(link->ID) || isRecentID(link->ID))) {
        name = QString::number(link->BaseID);
        if (isCustomID(link->BaseID) && m_manager != nullptr) {
            for (const LnkData& other : m_manager->links()) {
                if (other.category != nullptr && (other.category->flags & pfCustom) &&
                    other.ID == link->BaseID) {
                    name = QString::number(other.BaseID);
                    break;
                }
            }
        }
    }
    lookupAnyIcon(name, out);
}

QIcon ProfileConfig::getProfileIcon(AVBased::IProfile* profile) {
    return PROFILE_RECORD(QIcon(), [&] {
        if (profile == nullptr || profile->GetInfo() == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        AVBased::IProfileInfo* info = profile->GetInfo();
        const int id = info->GetID();
        const int key = isCustomID(id) || isRecentID(id) ? info->GetBaseID() : id;
        QVariant out;
        if (!lookupAnyIcon(QString::number(key), out)) {
            return QIcon();
        }
        return QIcon(*out.value<const QPixmap*>());
    });
}

// ---- Default profile ---------------------------------------------------------------

AVBased::IProfile* ProfileConfig::createDefaultProfile() {
    m_defaultProblem = {};
    return PROFILE_RECORD(static_cast<AVBased::IProfile*>(nullptr), [&] {
        if (m_manager == nullptr) {
            return static_cast<AVBased::IProfile*>(nullptr);
        }
        LnkData link;
        link.ID = m_defaultID;
        link.BaseID = 0;
        const QString path = m_manager->profileFilePath(link);
        GetTarvoException()->Clear();
        AVBased::IProfile* profile = m_manager->loadProfile(link);
        if (profile == nullptr && m_defaultID == 0) {
            // The library names no default: the reason lies in the library.
            QString reason = QStringLiteral("it names no default profile (DefaultID)");
            if (m_systemLinkCount == 0) {
                reason = m_libraryProblem.isEmpty()
                             ? QStringLiteral("it is empty: it holds no profile")
                             : QStringLiteral("it is unreadable: ") + m_libraryProblem.reason;
            }
            m_defaultProblem = {m_systemLibPath, reason};
        } else if (profile == nullptr) {
            QString reason = QFileInfo::exists(path)
                                 ? QString::fromUtf8(GetTarvoException()->GetMessage())
                                 : QStringLiteral("the file does not exist");
            if (reason.isEmpty()) {
                reason = QStringLiteral("it cannot be read");
            }
            m_defaultProblem = {path, reason};
        }
        return profile;
    });
}

// ---- View settings -----------------------------------------------------------------

void ProfileConfig::loadViewConfig() {
    PROFILE_RECORD_VOID([&] {
        if (!QFileInfo::exists(m_viewConfigPath)) {
            return;
        }
        CXMLDocument document;
        if (!document.LoadFile(m_viewConfigPath)) {
            // Kept for whoever wants to look; the next save writes a new one.
            backupUnreadableFile(m_viewConfigPath);
            return;
        }
        const TiXmlElement* list = document.GetRoot()->FirstChildElement("ProfileList");
        if (list == nullptr) {
            return;
        }
        m_viewSettings[0] = intAttribute(list, "ViewMode");
        m_viewSettings[1] = intAttribute(list, "ShowMode");
    });
}

void ProfileConfig::saveViewConfig() {
    PROFILE_RECORD_VOID([&] {
        CXMLDocument document;
        document.SetRootName(QStringLiteral("ProfileCfg"));
        auto* list = new TiXmlElement("ProfileList");
        list->SetAttribute("ViewMode", m_viewSettings.value(0).toInt());
        list->SetAttribute("ShowMode", m_viewSettings.value(1).toInt());
        document.GetRoot()->LinkEndChild(list);
        if (!document.SaveFile(m_viewConfigPath)) {
            qWarning() << Q_FUNC_INFO << "cannot write" << m_viewConfigPath;
        }
    });
}
