// The program's message box and its support variants, which take the
// product name, support address and per-user folder from the configuration.
#include <functional>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "CAppSettings.h"
#include "ConfigFixture.h"
#include "Relocation.h"
#include "messageutils.h"

namespace {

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
    QTimer::singleShot(50, [seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->details = box->detailedText();
        seen->icon = box->icon();
        for (QAbstractButton* each : box->findChildren<QAbstractButton*>()) {
            seen->buttons << each->text();
        }
        box->button(button)->click();
    });
    return show();
}

void readProductConfig() {
    ConfigFixture::Attributes attributes = ConfigFixture::fullAttributes();
    attributes["APPS_PRODUCT_NAME"] = "Boxed Product";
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
            return Tarvo::Utililty_Qt::notifyUser(QStringLiteral("Body"), QString(),
                                                  QMessageBox::Ok | QMessageBox::Cancel,
                                                  QMessageBox::Warning, QString());
        },
        QMessageBox::Cancel, &seen);
    EXPECT_EQ(QMessageBox::Cancel, result);
    EXPECT_EQ(QStringLiteral("Boxed Product"), seen.title);
    EXPECT_EQ(QStringLiteral("Body"), seen.text);
    EXPECT_EQ(QMessageBox::Warning, seen.icon);
    EXPECT_TRUE(seen.details.isEmpty());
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
    const QString folder = Relocation::sandboxPath("data/Studio/Converter/");
    EXPECT_EQ(
        QStringLiteral("Crashed! <br><br>1: Please contact <a href=\"mailto:help@studio.test\">"
                       "help@studio.test</a> for help.<br>2: Please attach all files under "
                       "the following folder in your email:<br> <a href=\"file://%1\">%1</a>. "
                       "<br>")
            .arg(folder),
        seen.text);
    EXPECT_EQ(QStringLiteral("Boxed Product"), seen.title);
}
