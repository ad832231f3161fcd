#include "AboutDialog.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTextCodec>

#include "CAppSettings.h"
#include "ui_AboutDialog.h"

namespace {

QString configured(const std::string& text) {
    return QTextCodec::codecForLocale()->toUnicode(QByteArray::fromStdString(text));
}

QString link(const QString& address) {
    return address.isEmpty() ? QString()
                             : QStringLiteral("<a href=\"%1\">%1</font></a>").arg(address);
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)), ui(new Ui_AboutDialogClass) {
    setObjectName(QStringLiteral("AboutDialog"));
    ui->setupUi(contentWidget());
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
    const QString home = configured(g_appSettings.GetHomePageURL()).trimmed();
    const QString support = configured(g_appSettings.GetEmailUrl()).trimmed();
    ui->lbHomeUrl->setText(link(home));
    ui->labelSupport->setText(link(support));
    // A line whose address the configuration leaves out is not shown.
    ui->label->setVisible(!home.isEmpty());
    ui->lbHomeUrl->setVisible(!home.isEmpty());
    ui->label_2->setVisible(!support.isEmpty());
    ui->labelSupport->setVisible(!support.isEmpty());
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
    const QString address = configured(g_appSettings.GetHomePageURL());
    ui->lbHomeUrl->setText(
        address.isEmpty()
            ? QString()
            : QStringLiteral("<a href=\"%1\"><font color=%2>%1</font></a>")
                  .arg(address, m_linkColor.name()));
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

void AboutDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        ui->retranslateUi(contentWidget());
        updateTexts();
    }
    MyWidget::changeEvent(event);
}
