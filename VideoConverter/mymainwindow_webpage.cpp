// The recommended-products button and window, the skin button and the icons
// of the language menu.
#include <QAction>
#include <QActionGroup>
#include <QDebug>
#include <QIcon>
#include <QTimer>
#include <QToolButton>

#include "CAppSettings.h"
#include "WebViewDialog.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// How long after the button appears the page opens by itself.
constexpr int kPageDelayMs = 6000;

}  // namespace

void MyMainWindow::connectPageButtons() {
    connect(ui->btnViewPage, &QToolButton::clicked, this, &MyMainWindow::on_btnViewPage_clicked);
    connect(ui->btnEvaluatePage, &QToolButton::clicked, this,
            &MyMainWindow::on_btnEvaluatePage_clicked);
}

void MyMainWindow::on_btnViewPage_clicked() {
    // Besides clicks, this slot serves the delayed call from SpecialButtonVisible, so a button
    // hidden during the wait stops the page from opening. isVisibleTo(this) asks about the button
    // relative to this window, whether or not the window itself is on screen.
    if (!ui->btnViewPage->isVisibleTo(this)) {
        return;
    }
    qDebug("%s: %s", Q_FUNC_INFO, "WebViewVisible");
    const QString page = g_appSettings.GetInfoWindowPageUrl();
    if (page.isEmpty() || m_pWebViewDialog == nullptr) {
        return;
    }
    m_pWebViewDialog->loadUrl(page);
    m_pWebViewDialog->showNormal();
}

void MyMainWindow::SpecialButtonVisible(bool visible) {
    ui->btnViewPage->setVisible(visible);
    // The page opens by itself only while m_bShowWebViewAgain is false. The single-shot timer is
    // not cancelled when the button is hidden; the slot checks the button again when it fires.
    if (visible && !m_bShowWebViewAgain) {
        QTimer::singleShot(kPageDelayMs, this, &MyMainWindow::on_btnViewPage_clicked);
    }
}

void MyMainWindow::on_btnEvaluatePage_clicked() {
    updateSkin();
}

void MyMainWindow::setIconNameList(const QString& names) {
    m_strIconNameList = names;
    applyLanguageIcons();
}

void MyMainWindow::applyLanguageIcons() {
    if (languageActionGroup == nullptr) {
        return;
    }
    // Icons are matched to actions by position, so empty parts must be kept. With "a||c" and four
    // actions, the first and third get icons, while the second and fourth end up with none.
    const QStringList parts = m_strIconNameList.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    const QList<QAction*> actions = languageActionGroup->actions();
    for (int i = 0; i < actions.size(); ++i) {
        actions[i]->setIcon(i < parts.size() ? QIcon(parts[i]) : QIcon());
    }
}
