// Custom and recent profiles and the single profile files of the links.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <set>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AVBased/profile.h"
#include "profileConfig.h"
#include "profile_errors.h"
#include "profile_node_manager.h"
#include "FileIdentity.h"
#include "OwnedPath.h"

namespace {

constexpr int kRangeSize = 10000;

QString profileFileName(int id) {
    return QStringLiteral("%1.xml").arg(id);
}

AVBased::IProfileInfo* infoOf(AVBased::IProfile* profile) {
    if (profile == nullptr || profile->GetInfo() == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    return profile->GetInfo();
}

// Removes the profile file at path while it is still the file identity
// names (the one just saved, or the one looked at now), held open meanwhile
// so that its inode cannot go to another file; left as it is otherwise.
void removeProfileFile(const QString& path, const TarvoBased::FileIdentity* identity = nullptr) {
    const std::string name = QFile::encodeName(path).toStdString();
    TarvoBased::FileIdentity there;
    if (identity == nullptr) {
        if (!TarvoBased::identify(name, &there) || !S_ISREG(there.type)) {
            return;
        }
        identity = &there;
    }
    const int held = TarvoBased::holdIfStill(name, *identity);
    (void)TarvoBased::removeIfStill(name, *identity, held);
    if (held >= 0) {
        ::close(held);
    }
}

// Makes the custom folder when it is missing, so that the first save works.
void ensureFolder(const QString& folder) {
    if (!folder.isEmpty() && !QDir().mkpath(folder)) {
        qWarning() << Q_FUNC_INFO << "cannot make" << folder;
    }
}

}  // namespace

LnkList::iterator ProfileNodeManager::removeLink(LnkList::iterator it) {
    LnkData* gone = &*it;
    // Rows and hits must not outlive the record; the refresh that follows
    // every removal rebuilds the rows, the hit list is only recomputed when
    // the search text changes.
    m_hits.removeAll(gone);
    m_lnkNode.clear();
    return m_links.erase(it);
}

CatData* ProfileNodeManager::defaultCategory(int flag) {
    for (CatData& category : m_categories) {
        if (category.flags & flag) {
            return &category;
        }
    }
    // A hand-edited user library may lack it: the user's categories come
    // first, Custom before Recent.
    CatData category;
    category.ID = flag == pfCustom ? kCustomCategoryID : kRecentCategoryID;
    category.Name = flag == pfCustom ? QStringLiteral("Custom") : QStringLiteral("Recent");
    category.flags = flag;
    auto at = m_categories.begin();
    if (flag == pfRecent) {
        while (at != m_categories.end() && (at->flags & pfCustom)) {
            ++at;
        }
    }
    return &*m_categories.insert(at, category);
}

int ProfileNodeManager::newLinkID(const int& flags) {
    return PROFILE_PASS_BASE([&] {
        int base = 0;
        if (flags & pfRecent) {
            base = kRecentCategoryID;
        } else if (flags & pfCustom) {
            base = kCustomCategoryID;
        } else {
            TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
        }
        std::set<int> taken;
        for (const LnkData& link : m_links) {
            if (link.ID >= base && link.ID < base + kRangeSize) {
                taken.insert(link.ID);
            }
        }
        if (flags & pfCustom) {
            // A profile file no link names (the user's, or one a run left
            // behind) keeps its name too: a new profile is never saved over
            // it, nor is it removed when that profile cannot be kept.
            const QStringList names = QDir(m_config->getCustomDir())
                                          .entryList({QStringLiteral("*.xml")}, QDir::Files);
            for (const QString& name : names) {
                bool number = false;
                const int id = name.chopped(4).toInt(&number);
                if (number && id >= base && id < base + kRangeSize && profileFileName(id) == name) {
                    taken.insert(id);
                }
            }
        }
        if (static_cast<int>(taken.size()) >= kRangeSize) {
            TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
        }
        int id = std::rand() % kRangeSize + base;
        while (taken.count(id) != 0) {
            id = std::rand() % kRangeSize + base;
        }
        return id;
    });
}

void ProfileNodeManager::addCustomProfile(AVBased::IProfile* profile) {
    PROFILE_PASS_BASE([&] {
        AVBased::IProfileInfo* info = infoOf(profile);
        LnkData link;
        link.Name = QString::fromUtf8(info->GetName());
        link.Comment = QString::fromUtf8(info->GetComment());
        const int oldID = info->GetID();
        const int oldBaseID = info->GetBaseID();
        link.BaseID = isCustomID(oldID) ? oldBaseID : oldID;
        link.flags = pfCustom;
        link.ID = newLinkID(pfCustom);

        info->SetID(link.ID);
        info->SetBaseID(link.BaseID);
        const QString folder = m_config->getCustomDir();
        ensureFolder(folder);
        const QString saved = folder + profileFileName(link.ID);
        if (!profile->Save(QFile::encodeName(saved).constData())) {
            // No link without its file; the object keeps its identity.
            CBaseException failure(GetTarvoException());
            info->SetID(oldID);
            info->SetBaseID(oldBaseID);
            throw failure;
        }
        // The file the save above made, known from now on.
        TarvoBased::FileIdentity made;
        const bool known = TarvoBased::identify(QFile::encodeName(saved).toStdString(), &made);
        link.category = defaultCategory(pfCustom);
        m_links.push_back(link);
        if (!m_config->saveConfig()) {
            // Without its entry in the user library the profile would be
            // gone at the next start: nothing of it stays (while the name
            // still leads to the file saved).
            CBaseException failure(GetTarvoException());
            removeLink(std::prev(m_links.end()));
            if (known) {
                removeProfileFile(saved, &made);
            }
            info->SetID(oldID);
            info->SetBaseID(oldBaseID);
            throw failure;
        }
        beginUpdate(ufCustomChanged);
        endUpdate();
    });
}

void ProfileNodeManager::addRecentProfile(AVBased::IProfile* profile) {
    PROFILE_RECORD_VOID([&] {
        AVBased::IProfileInfo* info = infoOf(profile);
        LnkData link;
        link.Name = QString::fromUtf8(info->GetName());
        link.Comment = QString::fromUtf8(info->GetComment());
        link.BaseID = info->GetID();
        link.flags = pfRecent;
        link.ID = newLinkID(pfRecent);
        link.category = defaultCategory(pfRecent);

        const int limit = m_config->getRecentLimited();
        int kept = 0;
        for (auto it = m_links.begin(); it != m_links.end();) {
            const bool recent = it->category && (it->category->flags & pfRecent);
            if (recent && (it->BaseID == link.BaseID || ++kept > limit)) {
                it = removeLink(it);
            } else {
                ++it;
            }
        }
        m_links.push_front(link);
        m_config->saveConfig();
        beginUpdate(ufRecentChanged);
        endUpdate();
    });
}

bool ProfileNodeManager::deleteCustomProfile(AVBased::IProfile* profile) {
    return PROFILE_RECORD(false, [&] {
        if (!isCustomProfile(profile)) {
            return true;
        }
        const int id = profileID(profile);
        bool removedCustom = false;
        bool removedRecent = false;
        for (auto it = m_links.begin(); it != m_links.end();) {
            const int categoryFlags = it->category ? it->category->flags : 0;
            if ((categoryFlags & pfRecent) && it->BaseID == id) {
                removedRecent = true;
                it = removeLink(it);
            } else if ((categoryFlags & pfCustom) && it->ID == id) {
                removedCustom = true;
                it = removeLink(it);
            } else {
                ++it;
            }
        }
        if (!removedCustom && !removedRecent) {
            return true;
        }
        const bool saved = m_config->saveConfig();
        // The file goes only once the user library no longer names it, so
        // that a failed save leaves a library whose links all open. The user
        // deletes this profile: the file the library names for it, in the
        // program's own custom profile folder under the number the library
        // gave it, is what the user deletes (a file the program saved there
        // for that link); the removal acts on the file looked at, never on
        // one that takes its name meanwhile.
        if (saved && removedCustom) {
            removeProfileFile(m_config->getCustomDir() + profileFileName(id));
        }
        const CBaseException failure(GetTarvoException());
        beginUpdate((removedCustom ? ufCustomChanged : 0) | (removedRecent ? ufRecentChanged : 0));
        endUpdate();
        if (!saved) {
            throw failure;
        }
        return true;
    });
}

QString ProfileNodeManager::profileFilePath(const LnkData& link) const {
    const int id = isRecentID(link.ID) ? link.BaseID : link.ID;
    const QString custom = m_config->getCustomDir() + profileFileName(id);
    if (QFileInfo::exists(custom)) {
        return custom;
    }
    return m_config->getProfileDir() + profileFileName(id);
}

AVBased::IProfile* ProfileNodeManager::loadProfile(const LnkData& link) {
    return PROFILE_PASS_BASE([&] {
        const QString path = profileFilePath(link);
        if (QFileInfo::exists(path)) {
            return openProfileFile(path);
        }
        return static_cast<AVBased::IProfile*>(nullptr);
    });
}

AVBased::IProfile* ProfileNodeManager::openProfileFile(const QString& path) {
    return PROFILE_PASS_BASE([&] {
        AVBased::IProfile* profile = CreateProfile();
        if (profile == nullptr) {
            return static_cast<AVBased::IProfile*>(nullptr);
        }
        if (!profile->Load(QFile::encodeName(path).constData())) {
            const int code = GetTarvoException()->GetCode();
            const std::string why = GetTarvoException()->GetMessage();
            qWarning() << Q_FUNC_INFO << "cannot load" << path << why.c_str();
            profile->Release();
            // The reason outlives the release for the caller to show.
            GetTarvoException()->Set(code, why.c_str(), __LINE__, __FILE__);
            return static_cast<AVBased::IProfile*>(nullptr);
        }
        return profile;
    });
}

bool ProfileNodeManager::saveProfileFile(AVBased::IProfile* profile) {
    return PROFILE_RECORD(false, [&] {
        AVBased::IProfileInfo* info = infoOf(profile);
        const QString folder = m_config->getCustomDir();
        ensureFolder(folder);
        const QString path = folder + profileFileName(info->GetID());
        if (!profile->Save(QFile::encodeName(path).constData())) {
            PROFILE_THROW_THREAD_ERROR("Can't save profile");
        }
        return true;
    });
}
