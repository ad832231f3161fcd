// A profile library laid out in a temporary folder: an application folder
// with "all_profile.xml", "profile/" and "ICON/", and a user folder with
// "custom/", "custom.xml", "profile_config.xml" and "profile.cfg"; and the
// node manager configured for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "profileConfig.h"
#include "profile_data.h"
#include "profile_node_manager.h"

class LibraryFixture {
public:
    LibraryFixture();

    // The system library used by most tests (see the .cpp).
    static std::string standardSystemLibrary();

    std::string appFile(const std::string& name) const { return app_ + "/" + name; }
    std::string userFile(const std::string& name) const { return user_ + "/" + name; }
    void writeApp(const std::string& name, const std::string& text) const;
    void writeUser(const std::string& name, const std::string& text) const;
    // A single profile file in the profile or custom folder.
    void writeInstalledProfile(int id, const std::string& name) const;
    void writeCustomProfile(int id, const std::string& name, int baseId) const;
    // A w x h PNG of one colour ("#rrggbb").
    void writeIcon(const std::string& path, const std::string& colour) const;

    ProfileNodeManager& manager() { return *manager_; }
    ProfileConfig& config() { return *manager_->getProfileConfig(); }
    // A fresh node manager with every path set.
    void renew();
    // execLoadData followed by the first refresh, as the main window does.
    bool load();

    CatData* category(int id);
    LnkData* link(int id);
    std::vector<int> categoryIds();
    std::vector<int> linkIds();
    // The IDs of the links whose category has flag (pfCustom or pfRecent).
    std::vector<int> linkIdsIn(int flag);

private:
    TestSupport::TempDir dir_;
    std::string app_;
    std::string user_;
    std::unique_ptr<ProfileNodeManager> manager_;
};
