#include "frmProfileManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QStandardItem>
#include <QTextCursor>
#include <QTextTable>
#include <QUrl>
#include <QUrlQuery>

#include "CAppSettings.h"
#include "profileConfig.h"
#include "profileListFrame.h"
#include "profile_errors.h"
#include "profile_node_manager.h"
#include "ui_frmProfileManager.h"

namespace {

// The page where users ask for new profiles.
const char kRequirePage[] = "https://www.tarvo.example/qt_guest.php";
constexpr int kBrandWithSearch = 1;
constexpr int kCustomTab = 0;
constexpr int kSearchTab = 1;
constexpr int kRequestTab = 2;

// The current item of a view's selection change, or null.
QStandardItem* itemOf(QStandardItemModel& model, const QModelIndex& index) {
    return index.isValid() ? model.itemFromIndex(index) : nullptr;
}

}  // namespace

frmProfileManager::frmProfileManager(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)), ui(new Ui::frmProfileManager) {
    setObjectName(QStringLiteral("ProfileManager"));
    ui->setupUi(contentWidget());
    m_pListFrame = ui->frameProfileList;
    MyWidget::setWindowTitle(tr("Profile Manager", "配置文件管理器"));
    // Also finds the panel's Customize and Request buttons.
    QMetaObject::connectSlotsByName(this);

    m_treeModel.setHeaderData(0, Qt::Horizontal, tr("Name", "名称"), Qt::EditRole);
    ui->tvTree->setModel(&m_treeModel);
    connect(ui->tvTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmProfileManager::tvTree_currentChanged);
    connect(&m_treeModel, &ProfileTreeItemModel::ModelCheckChanged, this,
            &frmProfileManager::treeModelCheckChanged);
    ui->lvSearch->setModel(&m_searchModel);
    connect(ui->lvSearch->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmProfileManager::lvSearch_currentChanged);
    connect(&m_searchModel, &ProfileSearchItemModel::ModelCheckChanged, this,
            &frmProfileManager::searchModelCheckChanged);
    ui->lvSearch->hide();
    ui->btnFeedBack->show();
    ui->edtCommentSearched->setText(tr("you can input key to search", "您可以输入关键字进行搜索"));
    QNetworkProxyFactory::setUseSystemConfiguration(true);

    m_pOkButton = new QPushButton(ui->btnBox);
    m_pOkButton->setObjectName(QStringLiteral("okButton"));
    m_pOkButton->setDefault(true);
    m_pCancelButton = new QPushButton(ui->btnBox);
    m_pCancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_pCancelButton->setCheckable(true);
    m_pCancelButton->setAutoDefault(false);
    ui->btnBox->clear();
    ui->btnBox->addButton(m_pOkButton, QDialogButtonBox::AcceptRole);
    ui->btnBox->addButton(m_pCancelButton, QDialogButtonBox::RejectRole);
    connect(ui->btnBox, &QDialogButtonBox::accepted, this, &frmProfileManager::_box_accept);
    connect(ui->btnBox, &QDialogButtonBox::rejected, this, &frmProfileManager::_box_reject);

    m_pActTvCheckAll = new QAction(this);
    m_pActTvUnCheckAll = new QAction(this);
    m_pActTvExpand = new QAction(this);
    m_pActTvConstract = new QAction(this);
    m_pActLvCheckAll = new QAction(this);
    m_pActLvUnCheckAll = new QAction(this);
    connect(m_pActTvCheckAll, &QAction::triggered, this,
            &frmProfileManager::_actTvCheckAll_triggered);
    connect(m_pActTvUnCheckAll, &QAction::triggered, this,
            &frmProfileManager::_actTvUnCheckAll_triggered);
    connect(m_pActTvExpand, &QAction::triggered, this, &frmProfileManager::_actTvExpand_triggered);
    connect(m_pActTvConstract, &QAction::triggered, this,
            &frmProfileManager::_actTvConstract_triggered);
    connect(m_pActLvCheckAll, &QAction::triggered, this,
            &frmProfileManager::_actLvCheckAll_triggered);
    connect(m_pActLvUnCheckAll, &QAction::triggered, this,
            &frmProfileManager::_actLvUnCheckAll_triggered);
    ui->tvTree->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->lvSearch->setContextMenuPolicy(Qt::CustomContextMenu);

    if (g_appSettings.GetBrandKind() != kBrandWithSearch) {
        ui->tabWidget->removeTab(kRequestTab);
        ui->tabWidget->removeTab(kSearchTab);
    }
    retranslate();
}

frmProfileManager::~frmProfileManager() {
    // A panel left in a pop-up window is no child of this window.
    if (m_pListFrame != nullptr && !isAncestorOf(m_pListFrame)) {
        delete m_pListFrame;
    }
}

ProfileNodeManager* frmProfileManager::nodeManager() const {
    return m_pNodeManager;
}

ProfileListFrame* frmProfileManager::profileListFrame() const {
    return m_pListFrame;
}

void frmProfileManager::setNodeManager(ProfileNodeManager* manager) {
    m_pNodeManager = manager;
    if (manager == nullptr) {
        return;
    }
    manager->fillTreeModel(&m_treeModel);
    connect(manager, &ProfileNodeManager::DataChange, this, &frmProfileManager::MgrDataChange,
            Qt::UniqueConnection);
    connect(this, &frmProfileManager::translate, manager, &ProfileNodeManager::slot_retranslate,
            Qt::UniqueConnection);
    if (m_pListFrame != nullptr) {
        m_pListFrame->setNodeManager(manager);
    }
}

// ---- Opening and closing ----------------------------------------------------------------

void frmProfileManager::on_btnCustom_clicked() {
    open(kCustomTab);
}

void frmProfileManager::on_btnRequire_clicked() {
    qDebug() << Q_FUNC_INFO << "request tab";
    open(kRequestTab);
}

void frmProfileManager::open(int tab) {
    // The request tab does not exist: the current tab then stays.
    ui->tabWidget->setCurrentIndex(tab);
    if (m_pListFrame != nullptr) {
        m_pListFrame->popupReset();
        if (ui->horizontalLayout_2->indexOf(m_pListFrame) < 0) {
            ui->horizontalLayout_2->addWidget(m_pListFrame);
        }
        m_pListFrame->show();
    }
    if (m_pNodeManager != nullptr) {
        m_pNodeManager->rememberSkip();
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void frmProfileManager::on_btnFeedBack_clicked() {
    qDebug() << Q_FUNC_INFO << "request tab";
    ui->tabWidget->setCurrentIndex(kRequestTab);
}

void frmProfileManager::showEvent(QShowEvent* event) {
    MyWidget::showEvent(event);
    m_bChanged = false;
}

void frmProfileManager::_box_accept() {
    PROFILE_RECORD_VOID([&] {
        QDialog::accept();
        if (m_pNodeManager != nullptr) {
            m_pNodeManager->commitSkip(true);
        }
    });
}

void frmProfileManager::_box_reject() {
    reject();
}

void frmProfileManager::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}

void frmProfileManager::reject() {
    PROFILE_RECORD_VOID([&] {
        if (m_bChanged) {
            const QString title = m_pNodeManager != nullptr
                                      ? m_pNodeManager->getProfileConfig()->getProductName()
                                      : QString();
            if (QMessageBox::question(this, title,
                                      tr("Do you want to save the changes?", "是否保存更改？"),
                                      QMessageBox::Ok | QMessageBox::Cancel,
                                      QMessageBox::Cancel) == QMessageBox::Ok) {
                _box_accept();
                return;
            }
        }
        if (m_pNodeManager != nullptr) {
            m_pNodeManager->commitSkip(false);
            m_pNodeManager->fillTreeModel(&m_treeModel);
            ui->edtComment->clear();
        }
        m_bChanged = false;
        QDialog::reject();
    });
}

// ---- Checks ------------------------------------------------------------------------------

void frmProfileManager::treeModelCheckChanged(void* category) {
    if (m_pNodeManager == nullptr) {
        return;
    }
    m_bChanged = true;
    m_pNodeManager->beginUpdate(0);
    m_pNodeManager->setCurrentCategory(static_cast<CatData*>(category));
    m_pNodeManager->endUpdate();
}

void frmProfileManager::searchModelCheckChanged(void* record) {
    if (m_pNodeManager == nullptr) {
        return;
    }
    m_bChanged = true;
    PROFILE_PASS_BASE([&] {
        auto* link = static_cast<LnkData*>(record);
        QStandardItem* item = m_treeModel.findLinkItem(link);
        if (item != nullptr && link != nullptr) {
            item->setCheckState((link->flags & pfSkip) ? Qt::Unchecked : Qt::Checked);
            m_treeModel.propagateCheck(item, true, false);
        }
    });
}

void frmProfileManager::checkAll(bool tree, bool checked) {
    if (!tree && m_searchModel.rowCount() == 0) {
        return;
    }
    // One refresh of the chooser for all the categories the checks touch.
    if (m_pNodeManager != nullptr) {
        m_pNodeManager->beginUpdate(0);
    }
    if (tree) {
        m_treeModel.setAllChecked(checked);
    } else {
        m_searchModel.setAllChecked(checked);
    }
    if (m_pNodeManager != nullptr) {
        m_pNodeManager->endUpdate();
    }
}

void frmProfileManager::_actTvCheckAll_triggered() {
    checkAll(true, true);
}

void frmProfileManager::_actTvUnCheckAll_triggered() {
    checkAll(true, false);
}

void frmProfileManager::_actTvExpand_triggered() {
    ui->tvTree->expandAll();
}

void frmProfileManager::_actTvConstract_triggered() {
    ui->tvTree->collapseAll();
}

void frmProfileManager::_actLvCheckAll_triggered() {
    checkAll(false, true);
}

void frmProfileManager::_actLvUnCheckAll_triggered() {
    checkAll(false, false);
}

void frmProfileManager::on_tvTree_customContextMenuRequested(QPoint) {
    if (m_pTreeMenu == nullptr) {
        m_pTreeMenu = new QMenu(this);
        m_pTreeMenu->addAction(m_pActTvCheckAll);
        m_pTreeMenu->addAction(m_pActTvUnCheckAll);
        m_pTreeMenu->addAction(m_pActTvExpand);
        m_pTreeMenu->addAction(m_pActTvConstract);
    }
    m_pTreeMenu->exec(QCursor::pos());
}

void frmProfileManager::on_lvSearch_customContextMenuRequested(QPoint) {
    if (m_pSearchMenu == nullptr) {
        m_pSearchMenu = new QMenu(this);
        m_pSearchMenu->addAction(m_pActLvCheckAll);
        m_pSearchMenu->addAction(m_pActLvUnCheckAll);
    }
    m_pSearchMenu->exec(QCursor::pos());
}

// ---- Information panes -------------------------------------------------------------------

void frmProfileManager::tvTree_currentChanged(QModelIndex current, QModelIndex) {
    QStandardItem* item = itemOf(m_treeModel, current);
    if (item == nullptr) {
        return;
    }
    if (item->parent() != nullptr) {
        showLinkInfo(ui->edtComment, linkOfItem(item));
    } else {
        showCategoryInfo(ui->edtComment, categoryOfItem(item));
    }
}

void frmProfileManager::lvSearch_currentChanged(QModelIndex current, QModelIndex) {
    QStandardItem* item = itemOf(m_searchModel, current);
    if (item != nullptr) {
        showLinkInfo(ui->edtCommentSearched, linkOfItem(item));
    }
}

void frmProfileManager::showInfo(QTextEdit* edit, const QVariant& icon, const QString& text) {
    edit->clear();
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::Start);
    QTextTableFormat format;
    format.setAlignment(Qt::Alignment());
    format.setBorder(0);
    QTextTable* table = cursor.insertTable(1, 2, format);
    const QPixmap* pixmap = icon.value<const QPixmap*>();
    if (pixmap != nullptr && !pixmap->isNull()) {
        table->cellAt(0, 0).firstCursorPosition().insertImage(pixmap->toImage());
    }
    table->cellAt(0, 1).firstCursorPosition().insertText(text);
}

void frmProfileManager::showLinkInfo(QTextEdit* edit, LnkData* link) {
    if (link == nullptr || m_pNodeManager == nullptr) {
        return;
    }
    QVariant icon;
    m_pNodeManager->getProfileConfig()->ondataFromLnkNode(icon, link->ID, link);
    showInfo(edit, icon, link->Comment);
}

void frmProfileManager::showCategoryInfo(QTextEdit* edit, CatData* category) {
    if (category == nullptr || m_pNodeManager == nullptr) {
        return;
    }
    QVariant icon;
    m_pNodeManager->getProfileConfig()->ondataFromCatNode(icon, category->ID, category);
    showInfo(edit, icon, category->Name);
}

// ---- Search tab ----------------------------------------------------------------------------

void frmProfileManager::on_edtSearch_textChanged(QString text) {
    if (m_pNodeManager != nullptr && m_pListFrame != nullptr) {
        m_pListFrame->setSearchText(text);
    }
}

void frmProfileManager::on_tabWidget_currentChanged(int index) {
    if (m_pNodeManager == nullptr) {
        return;
    }
    if (index == kCustomTab) {
        m_pNodeManager->setSearchText(QString());
    } else if (index == kSearchTab) {
        ui->edtSearch->setFocus();
        if (m_pListFrame != nullptr) {
            m_pListFrame->setSearchText(ui->edtSearch->text());
        }
        showSearchResults(m_pNodeManager->searchHitCount() != 0);
        m_searchModel.syncChecks();
    }
}

void frmProfileManager::showSearchResults(bool hasHits) {
    ui->lvSearch->setVisible(hasHits);
    ui->btnFeedBack->setVisible(!hasHits);
    ui->edtCommentSearched->setText(
        hasHits ? tr("you can check or uncheck items to ...", "您可以勾选或取消勾选项目以 ...")
                : tr("you can input key to search", "您可以输入关键字进行搜索"));
}

void frmProfileManager::MgrDataChange(TUpdateFlag flags) {
    if (m_pNodeManager == nullptr) {
        return;
    }
    if (flags & (ufCustomChanged | ufRecentChanged)) {
        m_pNodeManager->fillTreeModel(&m_treeModel);
        ui->edtComment->clear();
    }
    if (flags & ufSearchChanged) {
        m_pNodeManager->fillSearchModel(&m_searchModel);
        showSearchResults(m_pNodeManager->searchHitCount() != 0);
        m_searchModel.syncChecks();
        ui->lvSearch->reset();
    }
}

// ---- Texts ---------------------------------------------------------------------------------

void frmProfileManager::retranslate() {
    MyWidget::setWindowTitle(tr("Profile Manager", "配置文件管理器"));
    m_pOkButton->setText(tr("OK", "确定"));
    m_pCancelButton->setText(tr("Cancel", "取消"));
    m_pActTvCheckAll->setText(tr("Check All", "全选"));
    m_pActTvUnCheckAll->setText(tr("UnCheck All", "全不选"));
    m_pActTvExpand->setText(tr("Expand All", "全部展开"));
    m_pActTvConstract->setText(tr("Collapse All", "全部折叠"));
    m_pActLvCheckAll->setText(tr("Check All", "全选"));
    m_pActLvUnCheckAll->setText(tr("Uncheck All", "全不选"));
    emit translate();
}

void frmProfileManager::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(contentWidget());
        retranslate();
    }
    MyWidget::changeEvent(event);
}

QString frmProfileManager::getNativeRequireUrl(QString productName, QString productLang,
                                               QString productVersion, int operateVersion) {
    QUrl url(QString::fromLatin1(kRequirePage));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("product_name"), productName);
    query.addQueryItem(QStringLiteral("product_lang"), productLang);
    query.addQueryItem(QStringLiteral("product_version"), productVersion);
    query.addQueryItem(QStringLiteral("operate_version"), QString::number(operateVersion));
    url.setQuery(query);
    const QString text = url.toString(QUrl::FullyEncoded);
    qDebug() << Q_FUNC_INFO << text;
    return text;
}
