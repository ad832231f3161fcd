// The program's message box and its support variants, which take the
// product name, support address and per-user folder from the configuration.
#include <functional>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <QLabel>
#include <QTextDocumentFragment>

#include "AboutDialog.h"
#include "CAppSettings.h"
#include "ConfigFixture.h"
#include "Relocation.h"
#include "messageutils.h"

namespace {

// Holds copies of what the box showed, taken while it was open, so the checks can run after it has
// closed. If no message box was found, the defaults remain.
struct SeenBox {
    QString title;
    QString text;
    QString details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Runs show (which opens a modal box), records the box and presses button.
int showAndPress(const std::function<int()>& show, QMessageBox::StandardButton button,
                 SeenBox* seen) {
    // The timer is set before show runs, because a modal box blocks its caller. The box's own
    // event loop fires the timer after 50 ms. Capturing seen as a pointer works since the caller's
    // object outlives the blocking call.
    QTimer::singleShot(50, [seen, button] {
        // The cast gives null both when no modal window is open and when the open one is not a
        // message box.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->details = box->detailedText();
        seen->icon = box->icon();
        // The search covers all child buttons, so it also picks up the details button, which is
        // not one of the requested standard buttons.
        for (QAbstractButton* each : box->findChildren<QAbstractButton*>()) {
            seen->buttons << each->text();
        }
        // Clicking comes last because it closes the box. The button must be one the box was opened
        // with, as QMessageBox::button returns null for others.
        box->button(button)->click();
    });
    return show();
}

// Loads into the global settings object, because the message functions receive no settings as an
// argument. Call it before opening a box, and after RUN_RELOCATED, as it writes the configuration
// files.
void readProductConfig(const char* email = "help@studio.test", const char* home = "home-address") {
    ConfigFixture::Attributes attributes = ConfigFixture::fullAttributes();
    attributes["APPS_PRODUCT_NAME"] = "Boxed Product";
    attributes["APPS_EMAIL_URL"] = email;
    attributes["APPS_HOME_PAGE_URL"] = home;
    ConfigFixture::writePair(QString(), ConfigFixture::configXml(attributes));
    ASSERT_TRUE(g_appSettings.ReadAppConfig(QString()));
}

}  // namespace

TEST(NotifyUser, EmptyTitleShowsTheProductNameAndNoDetailsButton) {
    RUN_RELOCATED();
    readProductConfig();
    SeenBox seen;
    const int result = showAndPress(
        [] {
            // The last argument is the title, the second the details; both are empty here.
            return Tarvo::Utililty_Qt::notifyUser(QStringLiteral("Body"), QString(),
                                                  QMessageBox::Ok | QMessageBox::Cancel,
                                                  QMessageBox::Warning, QString());
        },
        QMessageBox::Cancel, &seen);
    // Cancel is pressed although Ok is offered too, so the result must come from the button
    // pressed.
    EXPECT_EQ(QMessageBox::Cancel, result);
    EXPECT_EQ(QStringLiteral("Boxed Product"), seen.title);
    EXPECT_EQ(QStringLiteral("Body"), seen.text);
    EXPECT_EQ(QMessageBox::Warning, seen.icon);
    EXPECT_TRUE(seen.details.isEmpty());
    // Only Ok and Cancel: empty details must not add a third button.
    EXPECT_EQ(2, seen.buttons.size()) << seen.buttons.join(QLatin1Char(',')).toStdString();
}

TEST(NotifyUser, GivenTitleAndDetailsAreShown) {
    RUN_RELOCATED();
    readProductConfig();
    SeenBox seen;
    const int result = showAndPress(
        [] {
            return Tarvo::Utililty_Qt::notifyUser(QStringLiteral("Body"), QStringLiteral("More"),
                                                  QMessageBox::Ok, QMessageBox::Critical,
                                                  QStringLiteral("Own title"));
        },
        QMessageBox::Ok, &seen);
    EXPECT_EQ(QMessageBox::Ok, result);
    EXPECT_EQ(QStringLiteral("Own title"), seen.title);
    EXPECT_EQ(QStringLiteral("More"), seen.details);
    // OK and the details button.
    EXPECT_EQ(2, seen.buttons.size()) << seen.buttons.join(QLatin1Char(',')).toStdString();
}

TEST(NotifyUser, SupportTextLinksTheSupportAddress) {
    RUN_RELOCATED();
    readProductConfig();
    SeenBox seen;
    showAndPress(
        [] {
            return supportContactText(QStringLiteral("It failed."), QString(), QMessageBox::Ok,
                                      QMessageBox::Information, QString());
        },
        QMessageBox::Ok, &seen);
    // The address appears twice, in the mailto target and as the visible link text. The caller's
    // message stays in front, separated by two line breaks.
    EXPECT_EQ(
        QStringLiteral("It failed. <br><br>Please contact <a href=\"mailto:help@studio.test\">"
                       "help@studio.test</a> for help. <br>"),
        seen.text);
}

TEST(NotifyUser, FatalTextLinksThePerUserFolderAsAFileUrl) {
    RUN_RELOCATED();
    readProductConfig();
    SeenBox seen;
    showAndPress(
        [] {
            return fatalErrorText(QStringLiteral("Crashed!"), QString(), QMessageBox::Ok,
                                  QMessageBox::Critical, QString());
        },
        QMessageBox::Ok, &seen);
    // Comes from the fixture's brand "Studio" and keyword "Converter", which readProductConfig
    // leaves alone. The trailing slash belongs to the expected text.
    const QString folder = Relocation::sandboxPath("data/Studio/Converter/");
    // One arg call fills both places marked %1, the link target and the visible text. A path that
    // starts with a slash gives three slashes after "file:".
    EXPECT_EQ(
        QStringLiteral("Crashed! <br><br>1: Please contact <a href=\"mailto:help@studio.test\">"
                       "help@studio.test</a> for help.<br>2: Please attach all files under "
                       "the following folder in your email:<br> <a href=\"file://%1\">%1</a>. "
                       "<br>")
            .arg(folder),
        seen.text);
    EXPECT_EQ(QStringLiteral("Boxed Product"), seen.title);
}

// Without a support address both boxes keep their lines, the address's
// link empty; the support error box still names the folder to attach.
TEST(NotifyUser, WithoutSupportAddressTheLinesStand) {
    RUN_RELOCATED();
    readProductConfig("", "");
    SeenBox support;
    showAndPress(
        [] {
            return supportContactText(QStringLiteral("It failed."), QString(), QMessageBox::Ok,
                                      QMessageBox::Information, QString());
        },
        QMessageBox::Ok, &support);
    // With no address the sentence remains, and both the mailto target and the link text are
    // empty.
    EXPECT_EQ(QStringLiteral("It failed. <br><br>Please contact <a href=\"mailto:\"></a> for "
                             "help. <br>"),
              support.text);
    SeenBox fatal;
    showAndPress(
        [] {
            return fatalErrorText(QStringLiteral("Crashed!"), QStringLiteral("More"),
                                  QMessageBox::Ok, QMessageBox::Critical, QString());
        },
        QMessageBox::Ok, &fatal);
    // The folder does not depend on the addresses, so it is the same as with a support address.
    const QString folder = Relocation::sandboxPath("data/Studio/Converter/");
    EXPECT_EQ(QStringLiteral("Crashed! <br><br>1: Please contact <a href=\"mailto:\"></a> for "
                             "help.<br>2: Please attach all files under the following folder in "
                             "your email:<br> <a href=\"file://%1\">%1</a>. <br>")
                  .arg(folder),
              fatal.text);
    EXPECT_EQ(QStringLiteral("More"), fatal.details);
    // Unlike the boxes, which keep their sentence around an empty link, this function returns
    // nothing at all when the address is empty.
    EXPECT_TRUE(supportContactSentence().isEmpty());
}

// The about window keeps its home page and support rows whatever the
// configuration names: an address left out gives an empty link.
TEST(NotifyUser, AboutWindowKeepsBothAddressRows) {
    RUN_RELOCATED();
    // Covers all four combinations of present and empty addresses, so a row that depends on the
    // other row's address would show up.
    const struct {
        const char* email;
        const char* home;
    } cases[] = {{"help@studio.test", "https://studio.test"},
                 {"", ""},
                 {"help@studio.test", ""},
                 {"", "https://studio.test"}};
    for (const auto& c : cases) {
        // The configuration is loaded again before each dialog is built, so every window starts
        // from its own pair of addresses.
        readProductConfig(c.email, c.home);
        AboutDialog about(nullptr);
        // Child labels count as visible only once their window is shown, so the isVisible check
        // below needs this call. show does not block, unlike the modal boxes above.
        about.show();
        // Tells a hidden or absent label from a visible one with no text: the first gives "(not
        // shown)", the second an empty string. Markup is stripped, so a link is compared by its
        // visible text alone.
        const auto shown = [&about](const char* name) {
            const auto* label = about.findChild<QLabel*>(QLatin1String(name));
            return label != nullptr && label->isVisible()
                       ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                       : QStringLiteral("(not shown)");
        };
        // Added to each failure message, to show which of the four pairs was being tested.
        const QString context = QStringLiteral("email \"%1\", home \"%2\"").arg(c.email, c.home);
        EXPECT_EQ(QStringLiteral("HomePage:"), shown("label")) << context.toStdString();
        // For an empty home page this expects an empty string, which passes only if the label is
        // still visible; a hidden one would give "(not shown)".
        EXPECT_EQ(QString::fromLatin1(c.home), shown("lbHomeUrl")) << context.toStdString();
        EXPECT_EQ(QStringLiteral("Support:"), shown("label_2")) << context.toStdString();
        EXPECT_EQ(QString::fromLatin1(c.email), shown("labelSupport")) << context.toStdString();
    }
}
