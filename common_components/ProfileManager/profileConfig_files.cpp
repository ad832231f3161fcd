// The library files: loading the three sources into the node manager's lists
// and writing the user's two files back.

#include <climits>
#include <memory>

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "CAppSettings.h"
#include "FileSave.h"
#include "profileConfig.h"
#include "profileConfig_docs.h"
#include "profile_errors.h"
#include "profile_node_manager.h"
#include "sysutils_file.h"

namespace {

bool excludedHere(const TiXmlElement* element, int brandKind) {
    if (intAttribute(element, "Platform") == 2) {
        return true;
    }
    const int brand = intAttribute(element, "Brand");
    return brand != 0 && brand != brandKind;
}

// Writes document to path through a file of its own made beside it
// (TarvoBased::FileSave: flushed to the disk before it takes the name, and
// swept after a save that was killed), so that a failed write never leaves
// a half file in place of the old one, and no other file is written over or
// removed on the way.
void saveReplacing(CXMLDocument& document, const QString& path) {
    const QByteArray to = QFile::encodeName(path);
    TarvoBased::FileSave save(to.toStdString());
    if (save.fd() < 0 || !document.SaveFile(QFile::decodeName(save.path().c_str()))) {
        TARVO_THROW(ERR_SYSTEM_CALL,
                    ("file_write error, filename = " + to + ": cannot be written").constData());
    }
    const int error = save.commit();
    if (error != 0) {
        TARVO_THROW(ERR_SYSTEM_CALL, ("file_write error, filename = " + to +
                                      ": Win32 error code: " + QByteArray::number(error))
                                         .constData());
    }
}

QByteArray libraryProblemText(const ProfileConfig::FileProblem& problem) {
    return (QStringLiteral("The profile library ") + problem.path +
            QStringLiteral(" is unreadable: ") + problem.reason)
        .toUtf8();
}

}  // namespace

bool backupUnreadableFile(const QString& path) {
    const std::string source = QFile::encodeName(path).toStdString();
    std::string target = source + ".bak";
    for (int n = 1; QFileInfo::exists(QFile::decodeName(target.c_str())); ++n) {
        target = source + ".bak." + std::to_string(n);
    }
    if (!TarvoBased::move_file(source, target)) {
        qWarning() << Q_FUNC_INFO << "cannot keep a copy of" << path;
        return false;
    }
    qWarning() << Q_FUNC_INFO << "unreadable" << path << "kept as" << target.c_str();
    return true;
}

void ProfileConfig::loadProfileLib(CXMLDocument& document, ProfileSerial* selection,
                                   bool systemLibrary) {
    PROFILE_PASS_BASE([&] {
        TiXmlElement* root = document.GetRoot();
        if (systemLibrary) {
            m_defaultID = intAttribute(root, "DefaultID");
            if (m_recentLimited == INT_MAX) {
                m_recentLimited = intAttribute(root, "RecentLimited");
            }
        }
        const int brandKind = g_appSettings.GetBrandKind();
        CatList& categories = m_manager->m_categories;
        LnkList& links = m_manager->m_links;
        CXMLElementIterator categoryIt(root, "Category");
        while (categoryIt.HasNext()) {
            const TiXmlElement* c = categoryIt.Next();
            if (excludedHere(c, brandKind)) {
                continue;
            }
            CatData category;
            category.ID = intAttribute(c, "ID");
            category.Name = textAttribute(c, "Name");
            if (isCustomID(category.ID)) {
                category.flags |= pfCustom;
            } else if (isRecentID(category.ID)) {
                category.flags |= pfRecent;
            }
            if (intAttribute(c, "Skip") != 0) {
                category.flags |= pfSkip;
                if (systemLibrary) {
                    m_libraryHiddenCats.insert(category.ID);
                }
            }
            if (selection) {
                selection->applyCatSkip(&category);
            }
            categories.push_back(category);
            CatData* owner = &categories.back();

            CXMLElementIterator linkIt(const_cast<TiXmlElement*>(c), "ProfileLnk");
            while (linkIt.HasNext()) {
                const TiXmlElement* l = linkIt.Next();
                if (excludedHere(l, brandKind)) {
                    continue;
                }
                LnkData link;
                link.Name = textAttribute(l, "Name");
                link.ID = intAttribute(l, "ID");
                link.Comment = textAttribute(l, "Comment");
                if (intAttribute(l, "Skip") != 0) {
                    link.flags |= pfSkip;
                    if (systemLibrary) {
                        m_libraryHiddenLinks.insert(link.ID);
                    }
                }
                if (intAttribute(l, "Flag") == 4) {
                    link.flags |= pfStar;
                }
                link.category = owner;
                if (owner->flags & pfCustom) {
                    if (!isCustomID(link.ID)) {
                        continue;
                    }
                    link.flags |= pfCustom;
                    link.BaseID = intAttribute(l, "BaseID");
                } else if (owner->flags & pfRecent) {
                    if (!isRecentID(link.ID)) {
                        continue;
                    }
                    link.flags |= pfRecent;
                    link.BaseID = intAttribute(l, "BaseID");
                }
                if (selection) {
                    selection->applyLnkSkip(&link);
                }
                links.push_back(link);
            }
        }
    });
}

void ProfileConfig::readUserLibrary(ProfileLib& user, bool noCustomFile) {
    if (noCustomFile) {
        addDefaultCategories(user);
        saveReplacing(user, m_customLibPath);
        return;
    }
    user.LoadFile(m_customLibPath);
    if (user.hasParseError()) {
        // The user's links are kept in a backup before the file is rebuilt.
        backupUnreadableFile(m_customLibPath);
        user.Clear();
        addDefaultCategories(user);
        saveReplacing(user, m_customLibPath);
    }
}

bool ProfileConfig::execLoadData() {
    qDebug() << Q_FUNC_INFO << m_systemLibPath;
    m_libraryProblem = {};
    m_systemLinkCount = 0;
    m_unreadLinkChoices.clear();
    m_unreadCatChoices.clear();
    return PROFILE_RECORD(false, [&] {
        if (!QFileInfo::exists(m_systemLibPath)) {
            m_libraryProblem = {m_systemLibPath, QStringLiteral("the file does not exist")};
            TARVO_THROW(ERR_PROFILE_LIB_MISSING, m_systemLibPath.toLocal8Bit().constData());
        }
        m_manager->m_hits.clear();
        m_manager->m_catNode.clear();
        m_manager->m_lnkNode.clear();
        m_manager->m_currentCategory = nullptr;
        m_manager->m_links.clear();
        m_manager->m_categories.clear();
        m_libraryHiddenLinks.clear();
        m_libraryHiddenCats.clear();

        // Selection. A broken one is set aside and nothing is taken from it;
        // the user library stays as it is.
        std::unique_ptr<ProfileSerial> selection;
        if (QFileInfo::exists(m_serialPath)) {
            auto loaded = std::make_unique<ProfileSerial>();
            TARVO_BOUNDARY_VOID([&] { loaded->LoadFile(m_serialPath); });
            if (loaded->isComplete() && !loaded->hasParseError()) {
                selection = std::move(loaded);
            } else {
                backupUnreadableFile(m_serialPath);
            }
        }

        // User library.
        ProfileLib user;
        const bool noCustomFile = !QFileInfo::exists(m_customLibPath);
        TARVO_BOUNDARY_VOID([&] { readUserLibrary(user, noCustomFile); });
        TARVO_BOUNDARY_VOID([&] { loadProfileLib(user, selection.get(), false); });

        // System library: a damaged one gives the profiles read before the
        // damage, none perhaps, and stays named with its fault.
        ProfileLib system;
        try {
            system.LoadFile(m_systemLibPath);
        } catch (const CBaseException& error) {
            m_libraryProblem = {m_systemLibPath,
                                QStringLiteral("its root element is not ProfileLib")};
            throw CBaseException(ERR_PROFILE_XML_UNREADABLE,
                                 libraryProblemText(m_libraryProblem).constData(), __LINE__,
                                 __FILE__);
        }
        const LnkList& links = m_manager->m_links;
        const std::size_t userLinks = links.size();
        TARVO_BOUNDARY_VOID([&] { loadProfileLib(system, selection.get(), true); });
        m_systemLinkCount = static_cast<int>(links.size() - userLinks);
        if (system.isDamaged()) {
            m_libraryProblem = {m_systemLibPath, system.LoadErrorText()};
            qWarning() << Q_FUNC_INFO << "damaged" << m_systemLibPath << m_libraryProblem.reason
                       << "-" << m_systemLinkCount << "profiles read";
            if (selection && selection->levelRead() > 0) {
                keepUnreadChoices(*selection);
            }
        }
        return true;
    });
}

void ProfileConfig::keepUnreadChoices(const ProfileSerial& selection) {
    QSet<int> linkIds;
    for (const LnkData& link : m_manager->m_links) {
        linkIds.insert(link.ID);
    }
    QSet<int> categoryIds;
    for (const CatData& category : m_manager->m_categories) {
        categoryIds.insert(category.ID);
    }
    const QMap<int, bool> links = selection.listedLinks();
    for (auto it = links.constBegin(); it != links.constEnd(); ++it) {
        if (!linkIds.contains(it.key())) {
            m_unreadLinkChoices.insert(it.key(), it.value());
        }
    }
    const QMap<int, bool> categories = selection.listedCategories();
    for (auto it = categories.constBegin(); it != categories.constEnd(); ++it) {
        if (!categoryIds.contains(it.key())) {
            m_unreadCatChoices.insert(it.key(), it.value());
        }
    }
}

bool ProfileConfig::saveConfig() {
    return PROFILE_RECORD(false, [&] {
        ProfileLib library;
        addDefaultCategories(library);
        TiXmlElement* custom = findCategoryElement(library, kCustomCategoryID);
        TiXmlElement* recent = findCategoryElement(library, kRecentCategoryID);
        if (custom == nullptr || recent == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        ProfileSerial selection;
        selection.newDocument();
        for (const LnkData& link : m_manager->m_links) {
            const int categoryFlags = link.category ? link.category->flags : 0;
            if (categoryFlags & pfRecent) {
                writeLnkElement(recent, &link);
            } else if (categoryFlags & pfCustom) {
                writeLnkElement(custom, &link);
            }
            selection.addLnk(&link, m_libraryHiddenLinks.contains(link.ID));
        }
        for (const CatData& category : m_manager->m_categories) {
            selection.addCat(&category, m_libraryHiddenCats.contains(category.ID));
        }
        for (auto it = m_unreadLinkChoices.constBegin(); it != m_unreadLinkChoices.constEnd();
             ++it) {
            selection.addListedLnk(it.key(), it.value());
        }
        for (auto it = m_unreadCatChoices.constBegin(); it != m_unreadCatChoices.constEnd(); ++it) {
            selection.addListedCat(it.key(), it.value());
        }
        saveReplacing(library, m_customLibPath);
        saveReplacing(selection, m_serialPath);
        return true;
    });
}
