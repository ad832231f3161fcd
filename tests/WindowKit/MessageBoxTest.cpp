/*
 * Checks the kit's message box and notice dialog, first by reading back titles, sizes, texts and
 * flags, then by running them modally. A modal test queues an action with whenModal and only then
 * makes the blocking call, whose event loop runs the action; the action presses a button, which
 * ends the loop and lets the result be compared. Queued after the blocking call, the action would
 * come too late to end it. Each slot builds its own dialog, so no dialog object passes from one
 * test to the next.
 */
#include <QCheckBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "MyMessageBox.h"
#include "MyWidgetTitleBar.h"
#include "NoticeDialog.h"
#include "WindowKitTestRegistry.h"

namespace {
// Runs action once the next modal dialog is up.
void whenModal(std::function<void(QWidget*)> action) {
    // A zero timer waits for the next event loop, here the one the dialog opens, so the dialog is
    // already up when it fires. The action is captured by copy because the parameter is gone by
    // then.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        // QVERIFY returns only from this lambda: without a modal dialog the failure is recorded
        // and the action is skipped.
        QVERIFY(modal);
        action(modal);
    });
}
}  // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void messageBoxIsTitledAndFixed() {
        MyMessageBox box(nullptr);
        QCOMPARE(box.windowTitle(), QCoreApplication::applicationName());
        QVERIFY(!box.windowTitle().isEmpty());
        // Minimum and maximum both equal to the hint leave no other size to take.
        const QSize hint = box.sizeHint();
        QCOMPARE(box.minimumSize(), hint);
        QCOMPARE(box.maximumSize(), hint);

        box.setText("Disk full.");
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        // The unchecked cast holds because box is the only modal dialog here. For a message box
        // exec returns the value of the button pressed, not Accepted.
        whenModal(
            [](QWidget* m) { static_cast<QMessageBox*>(m)->button(QMessageBox::Ok)->click(); });
        QCOMPARE(box.exec(), int(QMessageBox::Ok));
    }

    void noticeIsBuiltFromItsForm() {
        NoticeDialog notice(nullptr);
        QCOMPARE(notice.windowTitle(), QString("Notice"));
        QVERIFY(notice.isModal());
        QVERIFY(notice.isShowAgain());
        auto* text = notice.findChild<QTextBrowser*>("tbNoticeContent");
        QVERIFY(text);
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->font().pointSize(), 10);
        QCOMPARE(notice.findChild<QCheckBox*>("cboxNotShowAgain")->text(),
                 QString("Don't show this message again."));
        QCOMPARE(notice.findChild<QPushButton*>("okButton")->text(), QString("OK"));
        QVERIFY(notice.findChild<QWidget*>("NoticeDialogClass"));
        // A dialog: no minimize, maximize or restore.
        for (const char* name : {"minimizeButton", "maximizeButton", "restoreButton"}) {
            // isHidden is used because the notice is not shown yet: isVisible would be false for
            // the other buttons too.
            QVERIFY2(notice.titleBar()->findChild<QToolButton*>(name)->isHidden(), name);
        }
    }

    void tickedOkEndsTheNotice() {
        NoticeDialog notice(nullptr);
        notice.setText("First run.", 0);
        whenModal([](QWidget* m) {
            m->findChild<QCheckBox*>("cboxNotShowAgain")->setChecked(true);
            m->findChild<QPushButton*>("okButton")->click();
        });
        QCOMPARE(notice.execIfShown(), int(QDialog::Accepted));
        QVERIFY(!notice.isShowAgain());
        // Not shown again: answers at once without a modal loop.
        QCOMPARE(notice.execIfShown(), 0);
        QVERIFY(!notice.isVisible());
    }

    void untickedOkOrCloseKeepsTheNotice() {
        NoticeDialog notice(nullptr);
        whenModal([](QWidget* m) { m->findChild<QPushButton*>("okButton")->click(); });
        QCOMPARE(notice.execIfShown(), int(QDialog::Accepted));
        QVERIFY(notice.isShowAgain());

        // The box is ticked here as well, but the dialog ends through its close button, so the
        // tick is dropped and the notice stays due.
        whenModal([](QWidget* m) {
            m->findChild<QCheckBox*>("cboxNotShowAgain")->setChecked(true);
            m->findChild<QToolButton*>("closeButton")->click();
        });
        QCOMPARE(notice.execIfShown(), int(QDialog::Rejected));
        QVERIFY(notice.isShowAgain());
    }

    void returnDoesNotPressOk() {
        NoticeDialog notice(nullptr);
        whenModal([](QWidget* m) {
            // Both keys come before the visibility check, so either of them closing the dialog is
            // caught there. The click on OK then ends the loop.
            QTest::keyClick(m, Qt::Key_Return);
            QTest::keyClick(m, Qt::Key_Escape);
            QVERIFY(m->isVisible());
            m->findChild<QPushButton*>("okButton")->click();
        });
        QCOMPARE(notice.execIfShown(), int(QDialog::Accepted));
        QVERIFY(notice.isShowAgain());
    }

    void textFormats() {
        NoticeDialog notice(nullptr);
        auto* text = notice.findChild<QTextBrowser*>("tbNoticeContent");
        notice.setText("See <a href=\"https://example.org/help\">help</a>", 1);
        QVERIFY(text->openExternalLinks());
        QVERIFY(text->toHtml().contains("https://example.org/help"));
        QCOMPARE(text->textInteractionFlags(), Qt::TextSelectableByMouse |
                                                   Qt::LinksAccessibleByMouse |
                                                   Qt::LinksAccessibleByKeyboard);

        notice.setText("line one", 0);
        // Appending continues the same line: "line one" and " and more" must not be split into two
        // paragraphs.
        notice.appendText(" and more", 0);
        QCOMPARE(text->toPlainText(), QString("line one and more"));

        notice.appendText("<b>bold</b>", 1);
        QVERIFY(text->toPlainText().endsWith("bold"));
        // A format other than 0 or 1 adds nothing when appending, but in setText it still clears
        // the old text, so the document ends up empty below.
        notice.appendText("ignored", 7);
        QVERIFY(!text->toPlainText().contains("ignored"));

        notice.setText("gone", 5);
        QVERIFY(text->toPlainText().isEmpty());
    }
};

WINDOWKIT_TEST(MessageBoxTest)
#include "MessageBoxTest.moc"
