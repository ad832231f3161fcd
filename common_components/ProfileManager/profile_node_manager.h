// ProfileNodeManager: the profile library in memory and the one object every
// profile window talks to. It owns the category list and the link list, the
// configuration (ProfileConfig), the search state and the show-all switch,
// and the two row nodes the chooser shows.
//
// Every change collects TUpdateFlag bits and ends in one refresh, which
// recomputes the search, rebuilds the category rows and emits DataChange;
// changes between beginUpdate and endUpdate give a single refresh.
//
// The custom and recent operations (addCustomProfile, addRecentProfile,
// deleteCustomProfile) and the single profile files (loadProfile,
// openProfileFile, saveProfileFile) keep the user files in step: each change
// of the lists is saved at once. Profile files of the user live in the
// custom folder, which shadows the installed profile folder.
//
// GUI thread only.
#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "profile_data.h"
#include "profile_nodes.h"

class HttpPost;
class ProfileConfig;
class QStandardItemModel;

class ProfileNodeManager : public QObject {
    Q_OBJECT
    friend class ProfileConfig;

public:
    ProfileNodeManager();
    ~ProfileNodeManager() override;

    ProfileConfig* getProfileConfig() const { return m_config; }
    ProfileCatNode* categoryNode() { return &m_catNode; }
    ProfileLnkNode* linkNode() { return &m_lnkNode; }
    CatList& categories() { return m_categories; }
    LnkList& links() { return m_links; }
    CatData* searchCategory() { return &m_searchCategory; }
    const QList<LnkData*>& searchHits() const { return m_hits; }

    // ---- Change control ----
    void beginUpdate(int flags);
    void endUpdate();
    virtual void refresh();

    // ---- Search and show-all ----
    // Normalises text (";" as a blank, blanks simplified) and searches when
    // it differs from the current search text.
    void setSearchText(const QString& text);
    QString searchText() const { return m_searchText; }
    int searchHitCount() const { return m_hits.size(); }
    void setShowAll(bool on);
    bool showAll() const { return m_showAll; }

    // ---- Rows ----
    void setCurrentCategory(CatData* category) { m_currentCategory = category; }
    void fillLnkNode(bool allCategories);

    // ---- Current profile (boundaries: failures are recorded) ----
    LnkData* findLnkData(AVBased::IProfile* profile);
    void markCurrent(LnkData* link);
    void setCurrentProfile(AVBased::IProfile* profile);

    // ---- Profile manager support ----
    void fillTreeModel(QStandardItemModel* model);
    void fillSearchModel(QStandardItemModel* model);
    void rememberSkip();
    void commitSkip(bool save);

    // ---- Custom and recent profiles, single profile files ----
    // A free link ID in the range flags ask for (pfCustom or pfRecent).
    // Throws ERR_UNEXPECTED "Unexpected error" for neither bit or a full range.
    int newLinkID(const int& flags);
    // Stores profile as a new custom profile: new ID and BaseID written into
    // the object, its file saved in the custom folder, the link appended
    // and the user library saved. Throws CBaseException (the save's own
    // error when a file cannot be written; nothing of the new profile stays
    // then and the object keeps its old identity).
    void addCustomProfile(AVBased::IProfile* profile);
    // Puts profile at the head of the recent list (at most RecentLimited
    // earlier entries stay, none with the same base). Boundary.
    void addRecentProfile(AVBased::IProfile* profile);
    // Removes a custom profile, its file and the recent links made from it.
    // Boundary: false when the user library could not be written (the
    // profile's file then stays, and the next start lists it again).
    bool deleteCustomProfile(AVBased::IProfile* profile);
    // Opens the profile a link names (custom folder first, then the profile
    // folder; a recent link opens its base); owned by the caller, or null.
    AVBased::IProfile* loadProfile(const LnkData& link);
    // The file loadProfile reads for link: the custom folder's when it
    // exists, else the installed one's (which may not exist either).
    QString profileFilePath(const LnkData& link) const;
    AVBased::IProfile* openProfileFile(const QString& path);
    // Saves an edited profile under its ID in the custom folder, where it
    // shadows the installed file. Boundary: false when it cannot be written.
    bool saveProfileFile(AVBased::IProfile* profile);

signals:
    void DataChange(TUpdateFlag flags);

public slots:
    void slot_retranslate();

private slots:
    // The web request's answer; nothing posts through it, so nothing to do.
    void _httpFinished();

private:
    // Removes a link from the list and from every row and hit list that may
    // point at it; returns the next position.
    LnkList::iterator removeLink(LnkList::iterator it);
    // The first category with flag (pfCustom or pfRecent); made when the
    // library lacks it.
    CatData* defaultCategory(int flag);
    void recomputeSearch();
    bool showsLink(const LnkData& link, CatData* category, bool allCategories,
                   bool searching) const;

    int m_updateDepth = 0;
    int m_pending = 0;
    QStringList m_searchWords;
    QString m_searchText;
    bool m_showAll = false;
    ProfileConfig* m_config = nullptr;
    CatList m_categories;
    LnkList m_links;
    CatData m_searchCategory;
    QList<LnkData*> m_hits;
    CatData* m_currentCategory = nullptr;
    ProfileCatNode m_catNode;
    ProfileLnkNode m_lnkNode;
    // The library's web request object, kept ready for posting.
    std::unique_ptr<HttpPost> m_httpPost;
};
