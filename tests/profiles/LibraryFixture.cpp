/*
 * Lays out an application folder and a user folder inside a temporary one and points a node
 * manager at them, so a test can write library files and load them without touching real ones.
 * Construction makes folders but no library: a test writes its files first and then calls load.
 * The lookups search the manager's present lists, and the pointers they return lead into those
 * lists, so none may be kept across renew, which replaces the manager but leaves the files.
 */
#include "LibraryFixture.h"

#include <QColor>
#include <QImage>
#include <QString>

#include "ProfileTestKit.h"

LibraryFixture::LibraryFixture() {
    app_ = dir_.mkdir("app");
    user_ = dir_.mkdir("user");
    dir_.mkdir("app/profile");
    dir_.mkdir("app/ICON");
    dir_.mkdir("user/custom");
    // Comes last because the paths it sets are built from app_ and user_.
    renew();
}

// Mixes Skip, Platform and Brand on categories and on links, to exercise the filters at both
// levels. It holds links only: profile files and icons must be written separately.
std::string LibraryFixture::standardSystemLibrary() {
    return R"(<?xml version="1.0" encoding="UTF-8" ?>
<ProfileLib DefaultID="10001001" RecentLimited="3">
  <Category ID="101" Name="Video" Platform="0" Brand="0" Skip="0">
    <ProfileLnk ID="10001001" Name="MP4 Video" Comment="MPEG-4 with H.264" Flag="4"/>
    <ProfileLnk ID="10001002" Name="MKV Video" Comment="Matroska"/>
    <ProfileLnk ID="10001003" Name="Hidden AVI" Comment="old" Skip="1"/>
    <ProfileLnk ID="10001004" Name="Other Platform" Platform="2"/>
    <ProfileLnk ID="10001005" Name="Named Brand" Brand="2"/>
    <ProfileLnk ID="10001006" Name="Default Brand" Brand="1"/>
    <ProfileLnk ID="10001007" Name="Platform One" Platform="1"/>
  </Category>
  <Category ID="102" Name="Audio">
    <ProfileLnk ID="10001101" Name="MP3 Audio" Comment="video clips as sound"/>
  </Category>
  <Category ID="103" Name="Hidden Devices" Skip="1">
    <ProfileLnk ID="10001201" Name="Phone Video"/>
  </Category>
  <Category ID="104" Name="Other Platform Category" Platform="2">
    <ProfileLnk ID="10001301" Name="Never Read"/>
  </Category>
  <Category ID="105" Name="Other Brand Category" Brand="3">
    <ProfileLnk ID="10001401" Name="Never Read Either"/>
  </Category>
</ProfileLib>
)";
}

void LibraryFixture::writeApp(const std::string& name, const std::string& text) const {
    dir_.write("app/" + name, text);
}

void LibraryFixture::writeUser(const std::string& name, const std::string& text) const {
    dir_.write("user/" + name, text);
}

void LibraryFixture::writeInstalledProfile(int id, const std::string& name) const {
    writeApp("profile/" + std::to_string(id) + ".xml", ProfileTestKit::profileXml(id, name));
}

// The ID is used both as file name and inside the XML, so the two agree.
void LibraryFixture::writeCustomProfile(int id, const std::string& name, int baseId) const {
    writeUser("custom/" + std::to_string(id) + ".xml",
              ProfileTestKit::profileXml(id, name, baseId));
}

// Takes a full path, unlike the write methods above, so callers pass appFile or userFile.
void LibraryFixture::writeIcon(const std::string& path, const std::string& colour) const {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(QString::fromStdString(colour)));
    image.save(QString::fromStdString(path), "PNG");
}

void LibraryFixture::renew() {
    manager_ = std::make_unique<ProfileNodeManager>();
    ProfileConfig& c = config();
    c.setProductName(QStringLiteral("Test Converter"));
    c.setSystemLibPath(QString::fromStdString(appFile("all_profile.xml")));
    c.setProfileDir(QString::fromStdString(app_ + "/profile/"));
    c.setIconDir(QString::fromStdString(app_ + "/ICON/"));
    c.setCustomDir(QString::fromStdString(user_ + "/custom/"));
    c.setCustomLibPath(QString::fromStdString(userFile("custom.xml")));
    c.setSerialPath(QString::fromStdString(userFile("profile_config.xml")));
    c.setViewConfigPath(QString::fromStdString(userFile("profile.cfg")));
}

// The refresh runs even when loading failed; the result is that of execLoadData alone.
bool LibraryFixture::load() {
    const bool loaded = config().execLoadData();
    manager().beginUpdate(0);
    manager().endUpdate();
    return loaded;
}

CatData* LibraryFixture::category(int id) {
    for (CatData& c : manager().categories()) {
        if (c.ID == id) {
            return &c;
        }
    }
    return nullptr;
}

LnkData* LibraryFixture::link(int id) {
    for (LnkData& l : manager().links()) {
        if (l.ID == id) {
            return &l;
        }
    }
    return nullptr;
}

std::vector<int> LibraryFixture::categoryIds() {
    std::vector<int> ids;
    for (const CatData& c : manager().categories()) {
        ids.push_back(c.ID);
    }
    return ids;
}

std::vector<int> LibraryFixture::linkIds() {
    std::vector<int> ids;
    for (const LnkData& l : manager().links()) {
        ids.push_back(l.ID);
    }
    return ids;
}

// Tests the flags of the link's category, not its own. Links without a category are left out, and
// with several bits in flag one match is enough.
std::vector<int> LibraryFixture::linkIdsIn(int flag) {
    std::vector<int> ids;
    for (const LnkData& l : manager().links()) {
        if (l.category && (l.category->flags & flag)) {
            ids.push_back(l.ID);
        }
    }
    return ids;
}
