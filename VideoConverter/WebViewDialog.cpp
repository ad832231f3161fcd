#include "WebViewDialog.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QShortcut>

#include "CNetWorkProbeEngine.h"
#include "MyWidgetTitleBar.h"
#include "ui_WebViewDialog.h"
#include "usersettings.h"

WebViewDialog::WebViewDialog(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)), m_pUi(new Ui_MyWebViewClass) {
    setObjectName(QStringLiteral("WebViewDialog"));
    m_pUi->setupUi(contentWidget());
    // The window opens at the form's size under its title bar.
    const QSize form = contentWidget()->size();
    setDialogMode(true);
    m_pUi->btnReLoad->setShortcut(QKeySequence(Qt::Key_F5));

    // The form's first row holds the page; without a web engine, its link.
    m_pPageLink = new QLabel(contentWidget());
    m_pPageLink->setObjectName(QStringLiteral("pageLink"));
    m_pPageLink->setAlignment(Qt::AlignCenter);
    m_pPageLink->setWordWrap(true);
    m_pPageLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                         Qt::LinksAccessibleByKeyboard);
    connect(m_pPageLink, &QLabel::linkActivated, this,
            [this](const QString& link) { OPenClickUrl(QUrl(link)); });
    m_pUi->gridLayout->addWidget(m_pPageLink, 0, 0);
    m_pUi->gridLayout->setRowStretch(0, 1);

    m_pProbe = new CNetWorkProbeEngine(nullptr);
    connect(m_pProbe, &CNetWorkProbeEngine::PostURLValidity, this,
            &WebViewDialog::PostButtonVisible);
    QMetaObject::connectSlotsByName(this);
    retranslateTitle();
    resize(form.width(), form.height() + titleBar()->sizeHint().height());
}

WebViewDialog::~WebViewDialog() {
    delete m_pProbe;
}

void WebViewDialog::setProbeUrl(const QString& url) {
    m_pProbe->setUrl(url);
}

void WebViewDialog::startProbe() {
    m_pProbe->start();
}

void WebViewDialog::loadUrl(const QString& url) {
    m_pageUrl = QUrl(url);
    showPageLink();
}

void WebViewDialog::showPageLink() {
    if (!m_pageUrl.isValid() || m_pageUrl.isEmpty()) {
        m_pPageLink->clear();
        return;
    }
    const QString address = m_pageUrl.toString().toHtmlEscaped();
    m_pPageLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(address, tr("Open the recommended products in your browser",
                                              "在浏览器中打开推荐产品")));
    m_pPageLink->setToolTip(m_pageUrl.toString());
}

void WebViewDialog::retranslateTitle() {
    setWindowTitle(tr("Recommended Products", "推荐产品"));
}

void WebViewDialog::on_btnReLoad_clicked() {}

void WebViewDialog::on_btnOk_clicked() {
    close();
}

void WebViewDialog::on_cbShowAgain_stateChanged(int state) {
    std::unique_ptr<QSettings> settings = openUserSettings();
    settings->setValue(QStringLiteral("Settings/ShowWebViewAgain"), state != 0);
}

void WebViewDialog::OPenClickUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void WebViewDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_pUi) {
        m_pUi->retranslateUi(contentWidget());
        retranslateTitle();
        showPageLink();
    }
    QWidget::changeEvent(event);
}
