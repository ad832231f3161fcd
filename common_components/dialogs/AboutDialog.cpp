#include "AboutDialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCodec>

#include "CAppSettings.h"
#include "ui_AboutDialog.h"

namespace {

QString configured(const std::string& text) {
    return QTextCodec::codecForLocale()->toUnicode(QByteArray::fromStdString(text));
}

// An address the configuration leaves empty gives an empty link.
QString link(const QString& address) {
    return QStringLiteral("<a href=\"%1\">%1</font></a>").arg(address);
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)), ui(new Ui_AboutDialogClass) {
    setObjectName(QStringLiteral("AboutDialog"));
    ui->setupUi(contentWidget());
    // The form keeps its own size whatever its texts.
    contentWidget()->setFixedSize(contentWidget()->size());
    setDialogMode(true);
    setFixedSizeWindow(true);
    updateTexts();
    installEventFilter(this);
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::updateTexts() {
    for (QLabel* label : {ui->lbHomeUrl, ui->labelSupport}) {
        label->setOpenExternalLinks(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                       Qt::LinksAccessibleByKeyboard);
    }
    ui->lbHomeUrl->setText(link(configured(g_appSettings.GetHomePageURL())));
    ui->labelSupport->setText(link(configured(g_appSettings.GetEmailUrl())));
    ui->lbVersion->setText(tr("Main Version: %1 (%2)", "主版本: %1 (%2)")
                               .arg(configured(g_appSettings.GetVersion()),
                                    configured(g_appSettings.GetBuildDate())));
    ui->lbStudio->setText(tr("%1", "%1").arg(configured(g_appSettings.GetLongCopyright())));
    setWindowTitle(tr("About US", "关于我们"));
}

void AboutDialog::setLinkColor(const QColor& color) {
    m_linkColor = color;
    applyLinkColor();
}

void AboutDialog::applyLinkColor() {
    ui->lbHomeUrl->setText(
        QStringLiteral("<a href=\"%1\"><font color=%2>%1</font></a>")
            .arg(configured(g_appSettings.GetHomePageURL()), m_linkColor.name()));
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::MouseButtonPress) {
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    }
    return MyWidget::eventFilter(watched, event);
}

void AboutDialog::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    // The window's frame leaves Escape unused; here it hides the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    MyWidget::keyPressEvent(event);
}

void AboutDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        ui->retranslateUi(contentWidget());
        updateTexts();
    }
    MyWidget::changeEvent(event);
}
