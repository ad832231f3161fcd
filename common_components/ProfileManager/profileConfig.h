// ProfileConfig: the file side of the profile library. It holds the paths of
// the library files and folders, DefaultID and RecentLimited, the chooser's
// view settings ("profile.cfg") and the icon cache, loads the libraries into
// the node manager's lists (execLoadData) and writes the user's files back
// (saveConfig).
//
// Files, all read and written through CXMLDocument (TinyXML):
//  - the system library ("all_profile.xml" beside the program), read only;
//  - "custom.xml", the user's custom and recent links (per-user folder);
//  - "profile_config.xml", the selection: which items the user hid;
//  - "profile.cfg", the view settings.
// A user file that cannot be read is never lost: it is renamed to a backup
// ("<name>.bak", or "<name>.bak.<n>" when that exists) before anything new
// is written in its place.
//
// Created and owned by ProfileNodeManager; GUI thread only.
#pragma once

#include <map>

#include <QIcon>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QVariant>

#include "profile_data.h"

class CXMLDocument;
class ProfileNodeManager;
class ProfileSerial;

// Icons travel through QVariant as this non-owning pointer into the cache.
Q_DECLARE_METATYPE(const QPixmap*)

class ProfileConfig : public QObject {
    Q_OBJECT
public:
    // Registers itself as manager's configuration.
    explicit ProfileConfig(ProfileNodeManager* manager);
    ~ProfileConfig() override;

    void setProductName(const QString& name) { m_productName = name; }
    QString getProductName() const { return m_productName; }
    void setSystemLibPath(const QString& path) { m_systemLibPath = path; }
    void setCustomLibPath(const QString& path) { m_customLibPath = path; }
    void setSerialPath(const QString& path) { m_serialPath = path; }
    void setViewConfigPath(const QString& path) { m_viewConfigPath = path; }
    // Folders end with "/".
    void setProfileDir(const QString& dir) { m_profileDir = dir; }
    QString getProfileDir() const { return m_profileDir; }
    void setCustomDir(const QString& dir) { m_customDir = dir; }
    QString getCustomDir() const { return m_customDir; }
    void setIconDir(const QString& dir) { m_iconDir = dir; }
    void setRecentLimited(int limit) { m_recentLimited = limit; }
    int getRecentLimited() const { return m_recentLimited; }
    int getDefaultID() const { return m_defaultID; }
    // Key 0 "ViewMode" (1 two-level, 0 one-level), key 1 "ShowMode" (1 show
    // all); the live map.
    QMap<int, QVariant>& viewSettings() { return m_viewSettings; }

    // A file of the library that could not be used: its path and what is
    // wrong with it (the system's, TinyXML's or the profile reader's text).
    struct FileProblem {
        QString path;
        QString reason;
        bool isEmpty() const { return path.isEmpty(); }
    };

    // The complete load of the three library files into the node manager's
    // lists. Boundary: false with the thread's error object set when the
    // system library is missing (ERR_PROFILE_LIB_MISSING, its path) or is
    // not a library (ERR_PROFILE_XML_UNREADABLE); then libraryProblem()
    // names the file and the reason. A damaged system library gives what was
    // read before the damage, no profile perhaps: true, with
    // libraryProblem() naming the damage. Broken user files are backed up
    // and replaced.
    bool execLoadData();
    FileProblem libraryProblem() const { return m_libraryProblem; }
    // How many profile links the last load took from the system library.
    int systemLinkCount() const { return m_systemLinkCount; }
    // Appends document's categories and links to the lists (see the .cpp for
    // the Platform, Brand and ID-range rules). Throws CBaseException.
    void loadProfileLib(CXMLDocument& document, ProfileSerial* selection, bool systemLibrary);
    // Rewrites "custom.xml" and "profile_config.xml" from the lists, each
    // through a temporary file. Boundary: false when either cannot be
    // written (nothing is half-written).
    bool saveConfig();

    // The view file; failures change nothing and are not reported. An
    // unreadable file is kept aside as a backup.
    void loadViewConfig();
    void saveViewConfig();

    // The icon "<key>.png" of folder, from the cache or loaded into it; out
    // receives a const QPixmap* into the cache. False, out untouched and
    // nothing cached, when there is no such file. Boundary.
    bool lookupIcon(const QString& folder, const QString& key, QVariant& out);
    // The icon of an open profile (custom and recent ones show their base
    // profile's); an empty icon when there is none. Boundary: a null profile
    // records ERR_BAD_POINTER.
    QIcon getProfileIcon(AVBased::IProfile* profile);
    // The profile named by DefaultID (the file of ID 0 for a library without
    // one), owned by the caller, or null. Boundary. After a null answer
    // defaultProfileProblem() says which file failed and why.
    AVBased::IProfile* createDefaultProfile();
    FileProblem defaultProfileProblem() const { return m_defaultProblem; }

public slots:
    // Icon requests of the category and link rows (direct connections).
    void ondataFromCatNode(QVariant& out, QVariant key, CatData* category);
    void ondataFromLnkNode(QVariant& out, QVariant key, LnkData* link);

private:
    // Looks in the custom folder, then the icon folder.
    bool lookupAnyIcon(const QString& key, QVariant& out);
    void readUserLibrary(class ProfileLib& user, bool noCustomFile);
    // Remembers the selection's entries for the items the lists lack.
    void keepUnreadChoices(const ProfileSerial& selection);

    // Pixmaps keep their addresses while the map lives: receivers hold
    // pointers to them.
    std::map<QString, QPixmap> m_icons;
    ProfileNodeManager* m_manager;
    QString m_productName;
    QString m_systemLibPath;
    QString m_customLibPath;
    QString m_serialPath;
    QString m_profileDir;
    QString m_customDir;
    QString m_iconDir;
    int m_defaultID = 0;
    int m_recentLimited = 2147483647;
    QString m_viewConfigPath;
    QMap<int, QVariant> m_viewSettings;
    // IDs the system library itself hides, to store the user's showing them.
    QSet<int> m_libraryHiddenLinks;
    QSet<int> m_libraryHiddenCats;
    FileProblem m_libraryProblem;
    FileProblem m_defaultProblem;
    int m_systemLinkCount = 0;
    // The selection file's choices on the items a damaged system library
    // did not give (ID -> hidden): written again with every save, so that
    // they hold once the library is whole again.
    QMap<int, bool> m_unreadLinkChoices;
    QMap<int, bool> m_unreadCatChoices;
};

// Renames the unreadable user file path to "<path>.bak" (or "<path>.bak.<n>")
// and logs it. False when it could not be moved (recorded).
bool backupUnreadableFile(const QString& path);
