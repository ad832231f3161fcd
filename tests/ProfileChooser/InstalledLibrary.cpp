#include "InstalledLibrary.h"

#include "profileConfig.h"
#include "profile_node_manager.h"

InstalledLibrary::InstalledLibrary() : m_manager(std::make_unique<ProfileNodeManager>()) {
    m_dir.mkdir("custom");
    configure();
}

void InstalledLibrary::configure() {
    const QString bin = binDir();
    const QString user = userDir();
    ProfileConfig& cfg = config();
    cfg.setSystemLibPath(bin + "/all_profile.xml");
    cfg.setProfileDir(bin + "/profile/");
    cfg.setIconDir(bin + "/ICON/");
    cfg.setProductName("Chooser Test");
    cfg.setCustomDir(user + "/custom/");
    cfg.setCustomLibPath(user + "/custom.xml");
    cfg.setSerialPath(user + "/profile_config.xml");
    cfg.setViewConfigPath(user + "/profile.cfg");
}

InstalledLibrary::~InstalledLibrary() = default;

QString InstalledLibrary::binDir() {
    return qEnvironmentVariable("TARVO_BIN_DIR");
}

QString InstalledLibrary::userDir() const {
    return QString::fromStdString(m_dir.path());
}

void InstalledLibrary::writeUser(const QString& name, const QString& text) const {
    m_dir.write(name.toStdString(), text.toStdString());
}

ProfileConfig& InstalledLibrary::config() {
    return *m_manager->getProfileConfig();
}

bool InstalledLibrary::restart() {
    m_manager = std::make_unique<ProfileNodeManager>();
    configure();
    return load();
}

bool InstalledLibrary::load() {
    if (!config().execLoadData()) {
        return false;
    }
    config().loadViewConfig();
    m_manager->beginUpdate(0);
    m_manager->endUpdate();
    return true;
}

CatData* InstalledLibrary::category(int id) {
    for (CatData& category : m_manager->categories()) {
        if (category.ID == id) {
            return &category;
        }
    }
    return nullptr;
}

LnkData* InstalledLibrary::link(int id) {
    for (LnkData& link : m_manager->links()) {
        if (link.ID == id) {
            return &link;
        }
    }
    return nullptr;
}
