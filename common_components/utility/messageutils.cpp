/*
 * Builds the message texts that point the user to support and shows them in a modal box. The
 * product name, support address and data folder are read from g_appSettings on each call, so
 * nothing is cached here. supportContactText and fatalErrorText put their links together as HTML
 * and hand the finished text to notifyUser, which waits for an answer and returns the button.
 */
#include "messageutils.h"

#include <QCoreApplication>
#include <QTextCodec>

#include "CAppSettings.h"

namespace {

QString fromLocal8Bit(const std::string& text) {
    // The length comes from the string itself, so the conversion does not depend on a terminating
    // zero.
    return QTextCodec::codecForLocale()->toUnicode(text.data(), static_cast<int>(text.size()));
}

QString translateRuntime(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The text is a lookup key known only at run time; without an entry in the "QObject" context
    // it comes back unchanged.
    return QCoreApplication::translate("QObject", utf8.constData());
}

}  // namespace

QString productTitle() {
    return fromLocal8Bit(g_appSettings.GetProductName());
}

namespace Tarvo {
namespace Utililty_Qt {

int notifyUser(const QString& text, const QString& detailedText,
               QMessageBox::StandardButtons buttons, QMessageBox::Icon icon, const QString& title) {
    QMessageBox box;
    box.setWindowTitle(title.isEmpty() ? productTitle() : title);
    box.setText(text);
    box.setStandardButtons(buttons);
    if (!detailedText.isEmpty()) {
        box.setDetailedText(detailedText);
    }
    box.setWindowModified(true);
    box.setIcon(icon);
    // Runs a nested event loop: timers and queued events are still handled while the caller waits
    // here.
    return box.exec();
}

}  // namespace Utililty_Qt
}  // namespace Tarvo

QString supportAddress() {
    // Trimmed so that a setting made of blanks counts as no address in supportContactSentence.
    return fromLocal8Bit(g_appSettings.GetEmailUrl()).trimmed();
}

QString supportContactSentence() {
    const QString email = supportAddress();
    if (email.isEmpty()) {
        return QString();
    }
    // The second argument of tr only tells equal source texts apart for the translators; it is not
    // shown.
    return QObject::tr("Please contact <a href=\"%1\">%2</a> for help.",
                       "请联系 <a href=\"%1\">%2</a> 获取帮助。")
        .arg(QStringLiteral("mailto:") + email, email);
}

int supportContactText(const QString& text, const QString& detailedText,
                       QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                       const QString& title) {
    const QString email = supportAddress();
    // One arg call fills all three places at once, so a "%2" inside text stays as it is instead of
    // taking the address.
    const QString message =
        QObject::tr("%1 <br><br>Please contact <a href=\"%2\">%3</a> for help. <br>",
                    "%1 <br><br>请联系 <a href=\"%2\">%3</a> 获得帮助. <br>")
            .arg(text, QObject::tr("mailto:", "发送邮件到:") + translateRuntime(email), email);
    return Tarvo::Utililty_Qt::notifyUser(message, detailedText, buttons, icon, title);
}

DataFolderLink dataFolderLink() {
    DataFolderLink link;
    link.shown = translateRuntime(QString::fromStdString(g_appSettings.GetAppHomeDir()));
    // Folders are absolute "/..." paths: the URL's third slash is the
    // folder's own first one.
    QString urlPath = link.shown;
    if (urlPath.startsWith(QLatin1Char('/'))) {
        urlPath.remove(0, 1);
    }
    link.target = QObject::tr("file:///", "file:///") + urlPath;
    return link;
}

int fatalErrorText(const QString& text, const QString& detailedText,
                   QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                   const QString& title) {
    const QString email = supportAddress();
    const DataFolderLink folder = dataFolderLink();
    const QString message =
        QObject::tr(
            "%1 <br><br>1: Please contact <a href=\"%2\">%3</a> for help.<br>2: Please "
            "attach all files under the following folder in your email:<br> <a "
            "href=\"%4\">%5</a>. <br>")
            .arg(text, QObject::tr("mailto:", "邮件地址") + translateRuntime(email), email,
                 folder.target, folder.shown);
    return Tarvo::Utililty_Qt::notifyUser(message, detailedText, buttons, icon, title);
}
