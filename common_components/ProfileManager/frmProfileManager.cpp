#include "frmProfileManager.h"

#include <QHBoxLayout>

#include "POPControl.h"
#include "profileListFrame.h"

frmProfileManager::frmProfileManager(QWidget* parent) : MyWidget(parent) {
    setObjectName(QStringLiteral("ProfileManager"));
    m_pListFrame = new ProfileListFrame(contentWidget());
    m_pListFrame->setObjectName(QStringLiteral("frameProfileList"));
    auto* layout = new QHBoxLayout(contentWidget());
    layout->setObjectName(QStringLiteral("horizontalLayout_2"));
    layout->setSpacing(0);
    layout->addWidget(m_pListFrame);
    setWindowTitle(tr("Profile Manager", "配置文件管理器"));
}

frmProfileManager::~frmProfileManager() = default;

void frmProfileManager::setNodeManager(ProfileNodeManager* manager) {
    m_pNodeManager = manager;
    if (manager != nullptr) {
        m_pListFrame->setNodeManager(manager);
    }
}

void frmProfileManager::MgrDataChange(TUpdateFlag) {}

void frmProfileManager::tvTree_currentChanged(QModelIndex, QModelIndex) {}

void frmProfileManager::treeModelCheckChanged(void*) {}

void frmProfileManager::lvSearch_currentChanged(QModelIndex, QModelIndex) {}

void frmProfileManager::searchModelCheckChanged(void*) {}

void frmProfileManager::on_tvTree_customContextMenuRequested(QPoint) {}

void frmProfileManager::_actTvCheckAll_triggered() {}

void frmProfileManager::_actTvUnCheckAll_triggered() {}

void frmProfileManager::_actTvExpand_triggered() {}

void frmProfileManager::_actTvConstract_triggered() {}

void frmProfileManager::on_lvSearch_customContextMenuRequested(QPoint) {}

void frmProfileManager::_actLvCheckAll_triggered() {}

void frmProfileManager::_actLvUnCheckAll_triggered() {}

void frmProfileManager::on_tabWidget_currentChanged(int) {}

void frmProfileManager::on_edtSearch_textChanged(QString) {}

void frmProfileManager::on_btnRequire_clicked() {}

void frmProfileManager::on_btnFeedBack_clicked() {}

void frmProfileManager::on_btnCustom_clicked() {}

void frmProfileManager::_box_accept() {}

void frmProfileManager::_box_reject() {}
