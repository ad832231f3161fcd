#include "AutoSplitBoxTest.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QtTest>

#include "AutoSplitBox.h"
#include "usersettings.h"

namespace {

QVariant stored(const char* key) {
    return openUserSettings()->value(QStringLiteral("CustomBox/") + QLatin1String(key));
}

}  // namespace

void AutoSplitBoxTest::init() {
    std::unique_ptr<QSettings> store = openUserSettings();
    store->remove(QStringLiteral("CustomBox"));
}

void AutoSplitBoxTest::showAgainIsWrittenAtOnce() {
    AutoSplitBox box(nullptr);
    QVERIFY(box.isShowAgain());
    auto* showAgain = box.findChild<QCheckBox*>(QStringLiteral("cbShowAgain"));
    QVERIFY(!showAgain->isChecked());
    showAgain->setChecked(true);
    QCOMPARE(stored("ShowAutoSplitAgain"), QVariant(false));
    QVERIFY(!AutoSplitBox(nullptr).isShowAgain());
    showAgain->setChecked(false);
    QCOMPARE(stored("ShowAutoSplitAgain").toBool(), true);
    QCOMPARE(box.windowTitle(), QStringLiteral("Auto Split"));
}

void AutoSplitBoxTest::sizeBoxAndItsSignal() {
    AutoSplitBox box(nullptr);
    auto* size = box.findChild<QDoubleSpinBox*>(QStringLiteral("spBoxAutoSplit"));
    QSignalSpy sizes(&box, &AutoSplitBox::updatesplitSize);
    QCOMPARE(size->value(), 2.0);
    QCOMPARE(size->decimals(), 1);
    QCOMPARE(size->singleStep(), 0.1);
    size->setValue(0.2);
    QCOMPARE(size->value(), 1.0);
    // One decimal shown, up to 100 GB: a size typed beyond stops there,
    // and a step up from 99.9 reaches it.
    size->setValue(500);
    QCOMPARE(size->value(), 100.0);
    QCOMPARE(size->maximum(), 100.0);
    QCOMPARE(sizes.size(), 2);
    QCOMPARE(sizes.first().first().toDouble(), 1.0);
    size->setValue(100.0);
    QCOMPARE(sizes.size(), 2);
    size->setValue(99.9);
    QTest::keyClick(size, Qt::Key_Up);
    QCOMPARE(size->value(), 100.0);
    QCOMPARE(size->text(), QStringLiteral("100.0"));
}

void AutoSplitBoxTest::infoTextTemplate() {
    AutoSplitBox box(nullptr);
    box.setInfoText(QStringLiteral("Cards hold 4GB & less"), 19, 16);
    const QString html =
        box.findChild<QTextBrowser*>(QStringLiteral("infotextBrowser"))->toHtml();
    // The screen scale of this test's skin is 1.
    QVERIFY2(html.contains(QStringLiteral("font-size:16px")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("Cards hold 4GB &amp; less")), qPrintable(html));
    QVERIFY(box.findChild<QTextBrowser*>(QStringLiteral("infotextBrowser"))->isReadOnly());
}

void AutoSplitBoxTest::answerRememberedWithDontShowAgain_data() {
    QTest::addColumn<bool>("dontShowAgain");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("rememberedAnswer");
    QTest::addColumn<double>("rememberedSize");
    QTest::newRow("ok, asked again") << false << true << 3.5 << false << 2.0;
    QTest::newRow("ok, not asked again") << true << true << 3.5 << true << 3.5;
    QTest::newRow("cancel, not asked again") << true << false << 3.5 << false << 3.5;
}

void AutoSplitBoxTest::answerRememberedWithDontShowAgain() {
    QFETCH(bool, dontShowAgain);
    QFETCH(bool, accept);
    QFETCH(double, size);
    QFETCH(bool, rememberedAnswer);
    QFETCH(double, rememberedSize);
    {
        AutoSplitBox box(nullptr);
        box.findChild<QDoubleSpinBox*>(QStringLiteral("spBoxAutoSplit"))->setValue(size);
        box.findChild<QCheckBox*>(QStringLiteral("cbShowAgain"))->setChecked(dontShowAgain);
        auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QSignalSpy accepted(&box, &QDialog::accepted);
        buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        QCOMPARE(accepted.size(), accept ? 1 : 0);
    }
    AutoSplitBox later(nullptr);
    QCOMPARE(later.isShowAgain(), !dontShowAgain);
    QCOMPARE(later.rememberedAnswer(), rememberedAnswer);
    QCOMPARE(later.rememberedSize(), rememberedSize);
}
