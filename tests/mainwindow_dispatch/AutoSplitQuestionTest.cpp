// Convert with an output profile for a device whose cards take at most 4 GB
// a file asks the automatic-split question; other profiles do not. After
// "Don't show this again" the answer given then holds for later batches.
// The question's window is 400 x 210 times the screen scale, and taller
// only where its text would otherwise be cut, in either language.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QAction>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>
#include <QtMath>
#include <QtTest>
#include <functional>
#include <memory>

#include "AVBased/profile.h"
#include "AutoSplitBox.h"
#include "CSkinManager.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "mymainwindow.h"
#include "usersettings.h"

class AutoSplitQuestionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void onlyFileSizeLimitedDevicesAsk();
    void answerOfTheLastQuestionHolds();
    void theQuestionKeepsItsSizeUnlessItsTextIsCut_data();
    void theQuestionKeepsItsSizeUnlessItsTextIsCut();

private:
    // Makes the installed profile id current.
    bool useProfile(int id);
    // Presses Convert (nothing is checked, so the dispatch ends with its
    // box); the question, when it comes, is answered as given. The number
    // of questions asked; m_splitAccepted and m_splitSize tell what the
    // dispatch saw (the end of adding clears the answer). look, when
    // given, sees each question before it is answered.
    int pressConvert(bool accept, double size, bool dontShowAgain,
                     const std::function<void(AutoSplitBox*)>& look = {});

    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    bool m_splitAccepted = false;
    double m_splitSize = 0;
};

void AutoSplitQuestionTest::initTestCase() {
    openUserSettings()->remove(QStringLiteral("CustomBox"));
    m_boxes = std::make_unique<BoxAnswerer>();
    m_boxes->observe([this] {
        m_splitAccepted = m_window->autoSplitAccepted();
        m_splitSize = m_window->autoSplitSizeGB();
    });
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void AutoSplitQuestionTest::cleanupTestCase() {
    // The window stores its profile at exit; later windows of this run
    // start with the default one again.
    QVERIFY(useProfile(10001001));
    m_window.reset();
    m_boxes.reset();
    openUserSettings()->remove(QStringLiteral("CustomBox"));
}

bool AutoSplitQuestionTest::useProfile(int id) {
    return DispatchFixtures::useProfile(*m_window, id);
}

int AutoSplitQuestionTest::pressConvert(bool accept, double size, bool dontShowAgain,
                                        const std::function<void(AutoSplitBox*)>& look) {
    int asked = 0;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<AutoSplitBox*>(widget);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            ++asked;
            if (look) {
                look(box);
            }
            box->findChild<QDoubleSpinBox*>(QStringLiteral("spBoxAutoSplit"))->setValue(size);
            box->findChild<QCheckBox*>(QStringLiteral("cbShowAgain"))->setChecked(dontShowAgain);
            box->findChild<QDialogButtonBox*>()
                ->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        }
    });
    answerer.start(20);
    m_boxes->clear();
    m_window->on_converterButton_clicked();
    answerer.stop();
    // The dispatch ends with its "nothing chosen" box (a free-space warning,
    // which depends on the machine's disk, left out).
    const auto dispatchBoxes = [this] {
        int count = 0;
        for (const BoxAnswerer::Seen& seen : m_boxes->seen()) {
            count += !seen.text.startsWith(QLatin1String("Warning: The free disc space on Drive"));
        }
        return count;
    };
    [&] { QTRY_COMPARE_WITH_TIMEOUT(dispatchBoxes(), 1, 30000); }();
    QTest::qWait(200);
    return asked;
}

void AutoSplitQuestionTest::onlyFileSizeLimitedDevicesAsk() {
    QVERIFY(useProfile(10001516));
    QCOMPARE(pressConvert(true, 3.0, false), 0);
    QVERIFY(useProfile(10001001));
    QCOMPARE(pressConvert(true, 3.0, false), 0);
    QVERIFY(!m_splitAccepted);

    for (int id : {10001514, 10001515, 10001517, 10001518}) {
        QVERIFY(useProfile(id));
        QCOMPARE(pressConvert(false, 2.0, false), 1);
        QVERIFY(!m_splitAccepted);
    }
    // Accepted untouched: 2 GB.
    QCOMPARE(pressConvert(true, 2.0, false), 1);
    QVERIFY(m_splitAccepted);
    QCOMPARE(m_splitSize, 2.0);
}

void AutoSplitQuestionTest::answerOfTheLastQuestionHolds() {
    QVERIFY(useProfile(10001514));
    QCOMPARE(pressConvert(true, 3.5, true), 1);
    QVERIFY(m_splitAccepted);
    QCOMPARE(m_splitSize, 3.5);

    // The end of the batch cleared the answer; the next press, unasked,
    // takes the remembered one again.
    QVERIFY(!m_window->autoSplitAccepted());
    m_window->AutoSplitSize(2.0);
    QCOMPARE(pressConvert(false, 9.0, false), 0);
    QVERIFY(m_splitAccepted);
    QCOMPARE(m_splitSize, 3.5);
}

void AutoSplitQuestionTest::theQuestionKeepsItsSizeUnlessItsTextIsCut_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en_US");
    QTest::newRow("Chinese") << QStringLiteral("zh_CN");
}

void AutoSplitQuestionTest::theQuestionKeepsItsSizeUnlessItsTextIsCut() {
    QFETCH(QString, language);
    const auto switchTo = [this](const QString& locale) {
        for (QAction* action : m_window->findChildren<QAction*>()) {
            if (action->data().toString() == locale) {
                m_window->switchLanguage(action);
                return true;
            }
        }
        return false;
    };
    // Asked afresh: the earlier cases chose not to be asked again.
    openUserSettings()->remove(QStringLiteral("CustomBox"));
    QVERIFY(switchTo(language));
    QVERIFY(useProfile(10001514));
    const double scale = CSkinManager::instance()->GetMultiple();
    const QSize fixed(int(400 * scale), int(210 * scale));
    QSize shown;
    int textHeight = 0;
    int room = 0;
    QCOMPARE(pressConvert(false, 2.0, false,
                          [&](AutoSplitBox* box) {
                              shown = box->size();
                              auto* text =
                                  box->findChild<QTextBrowser*>(QStringLiteral("infotextBrowser"));
                              textHeight = qCeil(text->document()->size().height());
                              room = text->viewport()->height();
                          }),
             1);
    QVERIFY(switchTo(QStringLiteral("en_US")));
    QVERIFY2(textHeight <= room,
             qPrintable(QStringLiteral("text %1, room %2").arg(textHeight).arg(room)));
    QCOMPARE(shown.width(), fixed.width());
    // Taller than the fixed size only by what the text needs.
    QVERIFY2(
        shown.height() == fixed.height() || (shown.height() > fixed.height() && room == textHeight),
        qPrintable(QStringLiteral("%1 x %2, text %3, room %4")
                       .arg(shown.width())
                       .arg(shown.height())
                       .arg(textHeight)
                       .arg(room)));
}

IMPORT_TEST(AutoSplitQuestionTest)
#include "AutoSplitQuestionTest.moc"
