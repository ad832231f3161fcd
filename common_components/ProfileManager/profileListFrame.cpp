#include "profileListFrame.h"

#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QSpacerItem>

#include "CAppSettings.h"
#include "CSkinManager.h"
#include "POPControl.h"
#include "profileConfig.h"
#include "profileListDelegate.h"
#include "profileModel.h"
#include "profile_node_manager.h"
#include "ui_profileListFrame.h"

namespace {

// Sizes are given for a normal screen; the skin's screen multiple is a
// single-precision value and every product is cut toward zero.
int scaled(int pixels) {
    return static_cast<int>(static_cast<double>(CSkinManager::instance()->GetMultiple()) * pixels);
}

constexpr int kViewModeKey = 0;  // true: two-level view
constexpr int kShowModeKey = 1;  // true: skipped items listed too

}  // namespace

ProfileListFrame::ProfileListFrame(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::ProfileListFrame>()) {
    ui->setupUi(this);
    m_popup = new POPControl(nullptr);
    m_lnkModel = new ProfileListModel(this);
    m_catModel = new ProfileListModel(this);
    m_catDelegate = new ProfileListItemDelegate(this);
    m_lnkDelegate = new ProfileListItemDelegate(this);
    ui->edtSearch->setHintText(tr("Search ...", "搜索 ..."));
    connect(ui->edtSearch, &QLineEdit::textChanged, this, &ProfileListFrame::setSearchText);
    showPopupTools(false);
}

ProfileListFrame::~ProfileListFrame() {
    if (m_popup == nullptr) {
        return;
    }
    if (parentWidget() == m_popup) {
        // The pop-up window is this panel's parent: it may only go once the
        // panel has left it.
        m_popup->deleteLater();
    } else {
        delete m_popup;
    }
}

POPControl* ProfileListFrame::popupControl() const {
    return m_popup;
}

void ProfileListFrame::setNodeManager(ProfileNodeManager* manager) {
    if (m_manager != nullptr) {
        disconnect(m_manager, nullptr, this, nullptr);
    }
    m_manager = manager;
    m_catNode = manager ? manager->categoryNode() : nullptr;
    m_lnkNode = manager ? manager->linkNode() : nullptr;
    m_lnkModel->setNode(m_lnkNode);
    m_catModel->setNode(m_catNode);
    m_lnkModel->setRowHeight(scaled(50));
    m_catModel->setRowHeight(scaled(25));

    ui->catlistview->setModel(m_catModel);
    ui->lnklistview->setModel(m_lnkModel);
    ui->catlistview->setItemDelegate(m_catDelegate);
    ui->lnklistview->setItemDelegate(m_lnkDelegate);
    m_catModel->setSelectionImage(ui->catlistview->selectionImage());
    m_lnkModel->setSelectionImage(ui->lnklistview->selectionImage());
    connect(ui->catlistview->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ProfileListFrame::catlistview_currentChanged, Qt::UniqueConnection);
    if (manager == nullptr) {
        resetViews();
        return;
    }
    connect(manager, &ProfileNodeManager::DataChange, this, &ProfileListFrame::MgrDataChange);
    // The panel may outlive the manager (it can sit in the pop-up window,
    // which nobody else deletes): its rows must not point into a freed one.
    connect(manager, &QObject::destroyed, this, &ProfileListFrame::unbindNodeManager);

    QMap<int, QVariant>& settings = manager->getProfileConfig()->viewSettings();
    const bool twoLevel = settings.value(kViewModeKey, 1).toInt() != 0;
    ui->btnViewMode->setChecked(!twoLevel);
    setViewMode(!twoLevel);

    const bool showAll = settings.value(kShowModeKey, 0).toInt() != 0;
    manager->setShowAll(showAll);
    ui->btnShowAll->setChecked(showAll);
}

void ProfileListFrame::unbindNodeManager() {
    m_manager = nullptr;
    m_catNode = nullptr;
    m_lnkNode = nullptr;
    m_catModel->setNode(nullptr);
    m_lnkModel->setNode(nullptr);
    resetViews();
}

void ProfileListFrame::setViewMode(bool oneLevel) {
    m_oneLevel = oneLevel;
    if (m_manager != nullptr) {
        m_manager->fillLnkNode(oneLevel);
    }
    ui->catlistview->setVisible(!oneLevel);
    ui->lineSep->setVisible(!oneLevel);
    resetViews();
}

void ProfileListFrame::setViewModeChecked(bool checked) {
    ui->btnViewMode->setChecked(checked);
    setViewMode(checked);
}

void ProfileListFrame::on_btnViewMode_toggled(bool checked) {
    setViewMode(checked);
    if (m_manager != nullptr) {
        m_manager->getProfileConfig()->viewSettings()[kViewModeKey] = checked ? 0 : 1;
    }
}

void ProfileListFrame::on_btnShowAll_toggled(bool checked) {
    if (m_manager == nullptr) {
        return;
    }
    ui->btnShowAll->setText(checked ? tr("Show normal", "显示常用") : tr("Show all", "显示全部"));
    m_manager->getProfileConfig()->viewSettings()[kShowModeKey] = checked ? 1 : 0;
    m_manager->setShowAll(checked);
}

void ProfileListFrame::setSearchText(QString text) {
    if (m_manager == nullptr) {
        return;
    }
    m_manager->setCurrentCategory(nullptr);
    m_manager->setSearchText(text);
}

void ProfileListFrame::MgrDataChange(TUpdateFlag flags) {
    if (!(flags & ufSearch)) {
        ui->lblInfo->clear();
    } else if (m_manager->searchHitCount() > 0) {
        // One arg() call: a search text holding "%1" stays as typed.
        ui->lblInfo->setText(
            tr("Result %1 for \"%2\"", "找到 %1 个 \"%2\" 的结果")
                .arg(QString::number(m_manager->searchHitCount()), m_manager->searchText()));
    } else {
        ui->lblInfo->setText(tr("No matched result.Try Require.", "没有匹配的结果，请尝试请求。"));
    }
    m_manager->fillLnkNode(m_oneLevel);
    resetViews();
}

void ProfileListFrame::_catSelectActiveIndex(QModelIndex index) {
    if (!index.isValid() || m_manager == nullptr) {
        return;
    }
    CatData* category = m_catNode->itemAt(index);
    if (category == nullptr) {
        return;
    }
    m_manager->setCurrentCategory(category);
    m_manager->fillLnkNode(m_oneLevel);
    ui->lnklistview->reset();
}

void ProfileListFrame::catlistview_currentChanged(QModelIndex current, QModelIndex) {
    _catSelectActiveIndex(current);
}

void ProfileListFrame::on_catlistview_mouseMoveIndex(QModelIndex index) {
    ui->catlistview->setCurrentIndex(index);
    ui->catlistview->setFocus();
    _catSelectActiveIndex(index);
}

void ProfileListFrame::on_lnklistview_mouseMoveIndex(QModelIndex index) {
    ui->lnklistview->setCurrentIndex(index);
    ui->lnklistview->setFocus();
}

void ProfileListFrame::on_lnklistview_clicked(QModelIndex index) {
    if (!m_inPop || !index.isValid() || m_manager == nullptr) {
        return;
    }
    LnkData* link = m_lnkNode->itemAt(index);
    if (link == nullptr) {
        return;
    }
    m_manager->markCurrent(link);
    ui->catlistview->viewport()->update();
    ui->lnklistview->viewport()->update();
    emit selectLnkData(*link);
}

void ProfileListFrame::showPopupTools(bool on) {
    ui->btnCustom->setVisible(on);
    const bool request = on && g_appSettings.GetBrandKind() == 1;
    ui->btnRequire->setVisible(request);
    // Without the Request button a single gap separates Customize from the
    // show-all button.
    if (on) {
        ui->spacerCustom->changeSize(request ? 15 : 0, request ? 20 : 0, QSizePolicy::Fixed,
                                     QSizePolicy::Minimum);
        ui->horizontalLayout_2->invalidate();
    }
    ui->edtSearch->setVisible(on);
    ui->btnShowAll->setVisible(on);
    ui->lblInfo->setVisible(on);
}

void ProfileListFrame::setBeInPop(bool on) {
    m_inPop = on;
    showPopupTools(on);
    if (m_popup == nullptr) {
        return;
    }
    if (on) {
        m_popup->gridLayout()->addWidget(this, 0, 0);
        m_popup->resize(scaled(750), scaled(480));
        setVisible(true);
    } else {
        m_popup->gridLayout()->removeWidget(this);
    }
}

void ProfileListFrame::popupAt(QWidget* anchor) {
    if (m_popup == nullptr) {
        return;
    }
    if (!m_popup->isAnchorPressed()) {
        setBeInPop(true);
        qWarning() << "popupAt:setBeInPop(true)";
    }
    m_popup->popUp(anchor, true);
}

void ProfileListFrame::popupReset() {
    if (!m_inPop) {
        return;
    }
    if (m_popup != nullptr) {
        m_popup->hidePopup();
    }
    m_inPop = false;
    showPopupTools(false);
    if (m_popup != nullptr) {
        m_popup->gridLayout()->removeWidget(this);
    }
    qWarning() << "popupReset:setBeInPop(false)";
}

void ProfileListFrame::resetViews() {
    ui->catlistview->reset();
    ui->lnklistview->reset();
}

void ProfileListFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        ui->edtSearch->setHintText(tr("Search ...", "搜索 ..."));
    }
    QFrame::changeEvent(event);
}
