// The installed profile library of the build (build/bin: "all_profile.xml",
// "profile/", "ICON/") loaded into a node manager the way the main window
// loads it, with the user's files in a fresh temporary folder.
#pragma once

#include <QString>
#include <memory>

#include "TestSupport.h"
#include "profile_data.h"

class ProfileNodeManager;
class ProfileConfig;

class InstalledLibrary {
public:
    // Paths set; nothing loaded yet (user files may be written first).
    InstalledLibrary();
    ~InstalledLibrary();

    static QString binDir();
    QString userDir() const;
    void writeUser(const QString& name, const QString& text) const;

    // execLoadData, the view file, and the first refresh; false when the
    // library did not load.
    bool load();
    // A new node manager on the same user files, loaded, as the next start
    // of the program makes one; false when the library did not load.
    bool restart();

    ProfileNodeManager& manager() { return *m_manager; }
    ProfileConfig& config();
    CatData* category(int id);
    LnkData* link(int id);

private:
    void configure();

    TestSupport::TempDir m_dir;
    std::unique_ptr<ProfileNodeManager> m_manager;
};
