#include "AboutDialogTest.h"

#include <QLabel>
#include <QtTest>

#include "AboutDialog.h"
#include "CAppSettings.h"

void AboutDialogTest::configuredTexts() {
    AboutDialog about(nullptr);
    QCOMPARE(about.windowTitle(), QStringLiteral("About US"));
    const QString version = QString::fromStdString(g_appSettings.GetVersion());
    QVERIFY(!version.isEmpty());
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lbVersion"))->text(),
             QStringLiteral("Main Version: %1 (%2)")
                 .arg(version, QString::fromStdString(g_appSettings.GetBuildDate())));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lbStudio"))->text(),
             QString::fromStdString(g_appSettings.GetLongCopyright()));
    // The configuration names no web addresses: the links are empty.
    QVERIFY(g_appSettings.GetHomePageURL().empty() && g_appSettings.GetEmailUrl().empty());
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lbHomeUrl"))->text(),
             QStringLiteral("<a href=\"\"></font></a>"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("labelSupport"))->text(),
             QStringLiteral("<a href=\"\"></font></a>"));
    // The skin's link colour: the home-page link takes it, the support
    // link stays.
    about.setProperty("linkColor", QColor(Qt::red));
    QCOMPARE(about.property("linkColor").value<QColor>(), QColor(Qt::red));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("lbHomeUrl"))->text(),
             QStringLiteral("<a href=\"\"><font color=#ff0000></font></a>"));
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("labelSupport"))->text(),
             QStringLiteral("<a href=\"\"></font></a>"));
}

void AboutDialogTest::pressCloses() {
    AboutDialog about(nullptr);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // A press on a plain label reaches the window.
    auto* version = about.findChild<QLabel*>(QStringLiteral("lbVersion"));
    QTest::mouseClick(version, Qt::LeftButton);
    QTRY_VERIFY(!about.isVisible());
}

void AboutDialogTest::escapeHides() {
    AboutDialog about(nullptr);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // The key reaches the label that has the focus first, which passes it on.
    auto* home = about.findChild<QLabel*>(QStringLiteral("lbHomeUrl"));
    home->setFocus();
    QTest::keyClick(home, Qt::Key_Escape);
    QTRY_VERIFY(!about.isVisible());
    // Shown again by the About command.
    about.show();
    QVERIFY(about.isVisible());
}

// The form keeps its size, whatever the configured notice holds.
void AboutDialogTest::formKeepsItsSize() {
    AboutDialog about(nullptr);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto* form = about.findChild<QWidget*>(QStringLiteral("AboutDialogClass"));
    QCOMPARE(form->size(), QSize(500, 397));
    about.findChild<QLabel*>(QStringLiteral("lbStudio"))
        ->setText(QString(40, QLatin1Char('W')) + QLatin1Char(' ') + QString(40, QLatin1Char('W')));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(form->size(), QSize(500, 397));
}
