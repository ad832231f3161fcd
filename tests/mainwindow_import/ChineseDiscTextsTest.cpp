// Discs in the Chinese interface, loaded as a user loads them: a Blu-ray's
// titles and chapters are named in the interface's language of their load
// and keep those names when the language changes; the box of a DVD (folder or
// image) whose loading was stopped at the bad-sector question says so in
// Chinese and says nothing else (the run log says why), while the question
// itself stays in the words it has in every language.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QtTest>
#include <memory>

#include "BlurayFixtures.h"
#include "CAppSettings.h"
#include "DiscFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "RunLogLines.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

using ImportFixtures::answerFileDialog;

namespace {

const char kBadSectorsQuestion[] =
    "Bad sectors! The disc is scratched or region code protected! Do you still want to import it ?";

}  // namespace

class ChineseDiscTextsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void blurayMainTitleIsNamedInChinese();
    void stoppedDiscLoadIsToldInChinese_data();
    void stoppedDiscLoadIsToldInChinese();

private:
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    // Switches the interface language from the Tools menu.
    void useLanguage(const char* code);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void ChineseDiscTextsTest::useLanguage(const char* code) {
    QAction* entry = ImportFixtures::toolsMenuEntry(m_window.get(), 0, QLatin1String(code));
    QVERIFY(entry != nullptr);
    entry->trigger();
    QCOMPARE(g_appSettings.GetDefaultLocale(), QLatin1String(code));
}

void ChineseDiscTextsTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ChineseDiscTextsTest::cleanup() {
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void ChineseDiscTextsTest::cleanupTestCase() {
    // The suite's other windows start in English.
    useLanguage("en_US");
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void ChineseDiscTextsTest::blurayMainTitleIsNamedInChinese() {
    if (!BlurayFixtures::toolsAvailable()) {
        QSKIP("ffmpeg or genisoimage is missing");
    }
    const QString disc = QString::fromStdString(BlurayFixtures::discFolder());
    QVERIFY2(!disc.isEmpty(), "the test disc could not be written");
    // Loaded in English, then the language changes: the names stay as they
    // were given, and a disc loaded afterwards is named in the new
    // language.
    useLanguage("en_US");
    answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    QCOMPARE(view()->GetTaskCount(), 1);
    const auto names = [this](int root) {
        QStringList shown;
        for (TaskItem* item : view()->GetTask(root)->GetDescendants()) {
            shown.append(item->GetTaskName());
        }
        return shown;
    };
    const QStringList english = names(0);
    QVERIFY(english.size() >= 3);
    QCOMPARE(english.first(), QStringLiteral("Title001(Main Title)"));
    useLanguage("zh_CN");
    QStringList chinese = english;
    chinese.replaceInStrings(QStringLiteral("(Main Title)"), QString::fromUtf8(" (主标题)"));
    chinese.replaceInStrings(QStringLiteral("Title"), QString::fromUtf8("标题"));
    chinese.replaceInStrings(QStringLiteral("Chapter"), QString::fromUtf8("章节"));
    // The change reaches the window as a posted event.
    QTRY_VERIFY(m_window->findChild<QLabel*>(QStringLiteral("subtitleLabel"))->text() !=
                QStringLiteral("Subtitles:"));
    QCOMPARE(names(0), english);
    answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    QCOMPARE(view()->GetTaskCount(), 2);
    QCOMPARE(names(1), chinese);
    QCOMPARE(view()->GetTask(1)->Child(0)->GetTaskName(), QString::fromUtf8("标题001 (主标题)"));
    ImportFixtures::clickTask(view(), view()->GetTask(1)->Child(0));
    QTRY_COMPARE(m_window->selectedItem(), view()->GetTask(1)->Child(0));
    ImportFixtures::keepScreen(QStringLiteral("chinese_bluray_titles"));
    // The output names stay as they were given.
    QCOMPARE(view()->GetTask(0)->Child(0)->GetTaskDstName(),
             view()->GetTask(1)->Child(0)->GetTaskDstName());
}

void ChineseDiscTextsTest::stoppedDiscLoadIsToldInChinese_data() {
    QTest::addColumn<bool>("image");
    QTest::newRow("DVD folder") << false;
    // An image that fails as a DVD could be a Blu-ray disc, but one whose
    // loading the user stopped is not tried as one.
    QTest::newRow("DVD image") << true;
}

void ChineseDiscTextsTest::stoppedDiscLoadIsToldInChinese() {
    QFETCH(bool, image);
    useLanguage("zh_CN");
    const QString folder =
        QString::fromStdString(m_folder->file(image ? "damaged_image" : "damaged_folder"));
    QVERIFY(DiscFixtures::copyDvdFolder(folder.toStdString()));
    for (const char* file : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
        QVERIFY(DiscFixtures::truncateFile(
            (folder + QStringLiteral("/VIDEO_TS/") + file).toStdString(), 64));
    }
    QString disc = folder;
    if (image) {
        disc = folder + QStringLiteral(".iso");
        // A UDF image: genisoimage lays out DVD-Video only from IFO files
        // it can read.
        QVERIFY2(DiscFixtures::run("genisoimage -quiet -udf -V DAMAGED -o '" +
                                   disc.toStdString() + "' '" + folder.toStdString() + "'"),
                 "genisoimage could not write the image");
    }
    // Cancel at the bad-sector question; the load box's stage under it and
    // the box that follows are looked at.
    m_boxes->queue(QMessageBox::Cancel);
    int shown = 0;
    QStringList stages;
    m_boxes->observe([&] {
        if (QProgressDialog* load = m_window->loadProgress()) {
            const auto* label = load->findChild<QLabel*>();
            stages.append(label != nullptr ? label->text() : QStringLiteral("(no label)"));
        }
        ImportFixtures::keepScreen(QStringLiteral("chinese_disc_load_box_%1_%2")
                                       .arg(image ? "image" : "folder")
                                       .arg(++shown));
    });
    RunLogLines log;
    if (image) {
        answerFileDialog(disc, [this] { m_window->LoadDiscFiles(); });
    } else {
        answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    }
    m_boxes->observe({});
    QCOMPARE(view()->GetTaskCount(), 0);
    const QList<BoxAnswerer::Seen>& seen = m_boxes->seen();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].text, QLatin1String(kBadSectorsQuestion));
    QVERIFY(!stages.isEmpty());
    QCOMPARE(stages.first(), QString::fromUtf8("坏扇区! 光盘可能已损坏..."));
    QCOMPARE(seen[1].text, QString::fromUtf8("无法加载源光盘。"));
    // The box says nothing else; the run log names the disc and the one
    // reason: the loading was cancelled.
    QCOMPARE(seen[1].informativeText, QString());
    QCOMPARE(seen[1].detailedText, QString());
    QVERIFY2(log.contains(disc) && log.contains(QStringLiteral(": the loading of the disc was "
                                                              "cancelled")),
             qPrintable(log.text()));
}

IMPORT_TEST(ChineseDiscTextsTest)
#include "ChineseDiscTextsTest.moc"
