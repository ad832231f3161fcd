// The well-known folders: XDG user folders, their fall-backs and the kept
// answer of wellKnownDir.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "TestSupport.h"
#include "sys_pathutils.h"

namespace {

// Points HOME and XDG_CONFIG_HOME into a temporary folder for one test.
class PrivateHome : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment belongs to the whole process, so the old values are kept for TearDown
        // before they are replaced.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            // The value is copied at once, because a later setenv may invalidate the pointer from
            // getenv. A variable that was not set is stored as the marker "\x01", which keeps it
            // apart from one set to an empty string.
            m_saved.emplace_back(name, value ? std::string(value) : std::string("\x01"));
        }
        ::setenv("HOME", tmp.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", tmp.mkdir("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", tmp.mkdir("data").c_str(), 1);
    }
    // Puts each variable back as it was, removing those that had not been set, so later tests see
    // the original environment.
    void TearDown() override {
        for (const auto& saved : m_saved) {
            if (saved.second == "\x01") {
                ::unsetenv(saved.first.c_str());
            } else {
                ::setenv(saved.first.c_str(), saved.second.c_str(), 1);
            }
        }
    }
    QString home() const { return QString::fromStdString(tmp.path()); }
    // Writes into the config folder that SetUp made and named in XDG_CONFIG_HOME, so it works only
    // after SetUp.
    void writeUserDirs(const std::string& content) { tmp.write("config/user-dirs.dirs", content); }

    TestSupport::TempDir tmp;

private:
    std::vector<std::pair<std::string, std::string>> m_saved;
};

}  // namespace

TEST_F(PrivateHome, ShellFoldersComeFromTheUserFolderList) {
    writeUserDirs(
        "# written by xdg-user-dirs-update\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
        "XDG_MUSIC_DIR=\"/srv/music\"\n"
        "XDG_PICTURES_DIR=\"relative/not/allowed\"\n");
    struct Case {
        int kind;
        QString expected;
    };
    // Kind 2 has $HOME expanded and kind 3 is taken as it stands. Kind 4 is listed with a relative
    // path, which is refused, so it falls back to Pictures under the home folder. Kind 5 is not
    // listed and falls back to Videos. The numbers 1, 6 and -1 name no folder and give an empty
    // answer.
    const Case cases[] = {
        {2, home() + "/Dokumente"},
        {3, "/srv/music"},
        {4, home() + "/Pictures"},
        {5, home() + "/Videos"},
        {1, ""},
        {6, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shellFolderPath(c.kind), c.expected) << c.kind;
    }
}

TEST_F(PrivateHome, UserFoldersPreferExistingQtLocations) {
    // Only Filme is created; the Gone folder named for music stays missing on purpose.
    const std::string videos = tmp.mkdir("Filme");
    writeUserDirs("XDG_VIDEOS_DIR=\"$HOME/Filme\"\nXDG_MUSIC_DIR=\"$HOME/Gone\"\n");
    EXPECT_EQ(moviesDir(), QString::fromStdString(videos));
    // Qt names a folder that does not exist: the shell's answer stands.
    EXPECT_EQ(musicDir(), shellFolderPath(3));
    // Neither listed nor present on disk, so this is the default name under the home folder,
    // returned without a check that it exists.
    EXPECT_EQ(documentsDir(), home() + "/Documents");
}

TEST_F(PrivateHome, WellKnownFoldersByNumber) {
    // Static because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "QtBased_tests";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    // A process may hold only one application object, so one is made here only if none exists, and
    // the pointer then destroys it when the test ends.
    if (!QCoreApplication::instance()) {
        app.reset(new QCoreApplication(argc, argv));
    }
    // These two names form the end of the application's data folder: data/Org/App.
    QCoreApplication::setOrganizationName(QStringLiteral("Org"));
    QCoreApplication::setApplicationName(QStringLiteral("App"));

    EXPECT_EQ(homeDir(), home());
    EXPECT_EQ(appDataDir(), home() + "/data");
    EXPECT_EQ(appDataAppDir(), home() + "/data/Org/App");
    EXPECT_EQ(wellKnownDir(WellKnownHome), home());
    EXPECT_EQ(wellKnownDir(WellKnownAppDataApp), home() + "/data/Org/App");
    EXPECT_EQ(wellKnownDir(WellKnownMovies), moviesDir());
    // Numbers on either side of the valid range give an empty path, not an error.
    for (int which : {7, -1}) {
        EXPECT_TRUE(wellKnownDir(which).isEmpty()) << which;
    }
    // Null and empty differ for a QString: 1 must give a null string, while 0 must give one that
    // is not null.
    EXPECT_TRUE(commonFilesDir(1).isNull());
    EXPECT_FALSE(commonFilesDir(0).isNull());
}
