// The task table of the Profile Settings window as the main window opens it
// with the Settings button: it describes the row the user clicked (a disc
// title as well as a file, whatever else the list holds) and estimates the
// output's size from the task's trimmed length and the target bit rates.
// The video editor is told the picture size the conversion writes, an
// automatic size as well.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextTable>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "AVBased/profile.h"
#include "BlurayFixtures.h"
#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DiscFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "ShapeFixtures.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "VideoEditorDialog.h"
#include "form/MyVideoEditorDialogClass.h"
#include "mymainwindow.h"
#include "profileSettings.h"
#include "sizetexts.h"

using ImportFixtures::answerFileDialog;

namespace {

// What the table shows: label -> {source, target}, and the text around it.
struct TaskTable {
    QString text;
    QMap<QString, QPair<QString, QString>> rows;

    QString source(const QString& label) const { return rows.value(label).first; }
    QString target(const QString& label) const { return rows.value(label).second; }
    // The size the table should estimate for seconds of output, from its
    // own target bit rates.
    QString estimateFor(double seconds) const {
        const qint64 rate = target(QStringLiteral("Audio Bitrate(bps)")).toLongLong() / 8 +
                            target(QStringLiteral("Video Bitrate(kbps)")).toLongLong() * 1000 / 8;
        return Tarvo::Utililty_Qt::sizeToString(static_cast<quint64>(qRound64(seconds * rate)));
    }
};

TaskTable tableOf(QTextBrowser* browser) {
    TaskTable table;
    table.text = browser->toPlainText();
    for (QTextFrame* frame : browser->document()->rootFrame()->childFrames()) {
        auto* cells = qobject_cast<QTextTable*>(frame);
        if (cells == nullptr || cells->columns() < 3) {
            continue;
        }
        const auto cell = [cells](int row, int column) {
            QTextCursor from = cells->cellAt(row, column).firstCursorPosition();
            from.setPosition(cells->cellAt(row, column).lastCursorPosition().position(),
                             QTextCursor::KeepAnchor);
            return from.selectedText().trimmed();
        };
        for (int row = 0; row < cells->rows(); ++row) {
            table.rows.insert(cell(row, 0), qMakePair(cell(row, 1), cell(row, 2)));
        }
    }
    return table;
}

}  // namespace

class ProfileSettingsTaskTableTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void discTitleIsDescribed_data();
    void discTitleIsDescribed();
    void estimateFollowsTheTrim();
    void tableShowsWhatTheConversionWrites_data();
    void tableShowsWhatTheConversionWrites();
    void editorIsToldTheAutomaticSizeWritten_data();
    void editorIsToldTheAutomaticSizeWritten();

private:
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    frmProfileSettings* settings() const { return m_window->findChild<frmProfileSettings*>(); }
    ConversionDialog* conversion() const { return m_window->findChild<ConversionDialog*>(); }
    VideoEditorDialog* editor() const { return m_window->findChild<VideoEditorDialog*>(); }
    QToolButton* button(const char* name) const {
        return m_window->findChild<QToolButton*>(QLatin1String(name));
    }
    void click(TaskItem* item) {
        ImportFixtures::clickTask(view(), item);
        QTRY_COMPARE(m_window->selectedItem(), item);
    }
    // The table the Settings button's window shows (the window is left open).
    TaskTable openSettings() {
        QTest::mouseClick(button("profileSettingsButton"), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return settings()->isVisible(); }, 10000)) {
            return TaskTable();
        }
        return tableOf(settings()->findChild<QTextBrowser*>(QStringLiteral("textBrowser")));
    }
    void closeSettings() {
        settings()
            ->findChild<QDialogButtonBox*>(QStringLiteral("btnBox"))
            ->button(QDialogButtonBox::Cancel)
            ->click();
        QTRY_VERIFY(!settings()->isVisible());
    }
    // The task a disc folder's first title or a media file becomes, clicked
    // in the list; null when the import did not give one task.
    TaskItem* importAndClick(const QString& source);
    // A 2.5 s clip of 320x240 pixels 4:3 wide (seen at 426x240), made once;
    // "" when ffmpeg could not make it.
    QString widePixelsFile();
    // Converts the selected task into the emptied folder out, confirms the
    // batch, and reads the size of the picture written; "" when that went
    // as it should, else what did not.
    [[nodiscard]] QString convertInto(const QString& out, QString* writtenSize);
    // Types time ("hh:mm:ss:zzz") into the editor's trim field and presses
    // Return.
    void typeInto(QLineEdit* field, const QString& time) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, time);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void ProfileSettingsTaskTableTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ProfileSettingsTaskTableTest::cleanup() {
    if (settings()->isVisible()) {
        closeSettings();
    }
    // A case that failed while the conversion window was open leaves it
    // idle and closed for the next.
    if (ConversionDialog* window = conversion()) {
        window->close();
    }
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void ProfileSettingsTaskTableTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void ProfileSettingsTaskTableTest::discTitleIsDescribed_data() {
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("codec");
    // A 4:3 title: its 352x240 pixels are seen at 320x240.
    QTest::newRow("DVD") << QString::fromStdString(DiscFixtures::dvdFolder())
                         << QStringLiteral("%1*%2")
                                .arg(DiscFixtures::kVideoHeight * 4 / 3)
                                .arg(DiscFixtures::kVideoHeight)
                         << QStringLiteral("mpeg2video");
    if (BlurayFixtures::toolsAvailable()) {
        QTest::newRow("Blu-ray") << QString::fromStdString(BlurayFixtures::discFolder())
                                 << QStringLiteral("320*240") << QStringLiteral("h264");
    }
}

void ProfileSettingsTaskTableTest::discTitleIsDescribed() {
    QFETCH(QString, disc);
    QFETCH(QString, size);
    QFETCH(QString, codec);
    QVERIFY2(!disc.isEmpty(), "the test disc could not be made");
    answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    QCOMPARE(view()->GetTaskCount(), 1);
    TaskItem* title = view()->GetTask(0)->Child(0);
    const QString name = title->GetTaskName();
    const double seconds = title->GetDuration();

    // The disc alone, then beside a file chosen before the title.
    const QString file = QString::fromStdString(m_folder->file("other.mkv"));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mkv, file));
    for (const bool besideAFile : {false, true}) {
        if (besideAFile) {
            m_window->importTaskList({file});
            QCOMPARE(view()->GetTaskCount(), 2);
            click(view()->GetTask(1));
        }
        click(title);
        const TaskTable table = openSettings();
        QVERIFY2(table.text.startsWith(QStringLiteral("Task information of: \"%1\"").arg(name)),
                 qPrintable(table.text));
        QCOMPARE(table.source(QStringLiteral("Video Size(pix)")), size);
        QCOMPARE(table.source(QStringLiteral("Video Codec")), codec);
        QCOMPARE(table.source(QStringLiteral("Audio Codec")), QStringLiteral("ac3"));
        QVERIFY(!table.target(QStringLiteral("File Size")).isEmpty());
        QCOMPARE(table.target(QStringLiteral("File Size")), table.estimateFor(seconds));
        ImportFixtures::keepScreen(
            QStringLiteral("settings_table_%1%2")
                .arg(QLatin1String(QTest::currentDataTag()), besideAFile ? "_beside_a_file" : ""));
        closeSettings();
    }
}

void ProfileSettingsTaskTableTest::estimateFollowsTheTrim() {
    const QString file = QString::fromStdString(m_folder->file("long.mkv"));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mkv, file));
    m_window->importTaskList({file});
    QCOMPARE(view()->GetTaskCount(), 1);
    TaskItem* task = view()->GetTask(0);
    click(task);

    // Trimmed in the editor to 10 s, from 5 s to 15 s.
    QTest::mouseClick(button("editButton"), Qt::LeftButton);
    QTRY_VERIFY(editor()->isVisible());
    MyVideoEditorDialogClass* form = editor()->form();
    typeInto(form->trimEndLineEdit, QStringLiteral("00:00:15:000"));
    typeInto(form->trimStartLineEdit, QStringLiteral("00:00:05:000"));
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    QTRY_VERIFY(!editor()->isVisible());
    QCOMPARE(task->GetTrimmedLengthText(), QStringLiteral("00:00:10"));

    TaskTable table = openSettings();
    QVERIFY2(table.text.startsWith(QStringLiteral("Task information of: \"long.mkv\"")),
             qPrintable(table.text));
    QVERIFY(!table.target(QStringLiteral("File Size")).isEmpty());
    QCOMPARE(table.target(QStringLiteral("File Size")), table.estimateFor(10));

    // A video bit rate of the user's own.
    QComboBox* bitrate = settings()->findChild<QComboBox*>(QStringLiteral("cbbVBitRate"));
    bitrate->lineEdit()->selectAll();
    QTest::keyClicks(bitrate->lineEdit(), QStringLiteral("3000"));
    table = tableOf(settings()->findChild<QTextBrowser*>(QStringLiteral("textBrowser")));
    QCOMPARE(table.target(QStringLiteral("Video Bitrate(kbps)")), QStringLiteral("3000"));
    QCOMPARE(table.target(QStringLiteral("File Size")), table.estimateFor(10));
    ImportFixtures::keepScreen(QStringLiteral("settings_table_trimmed_file"));
    closeSettings();
}

TaskItem* ProfileSettingsTaskTableTest::importAndClick(const QString& source) {
    TaskItem* task = nullptr;
    if (QFileInfo(source).isDir()) {
        answerFileDialog(source, [this] { m_window->LoadDiscFolder(); });
        task = view()->GetTaskCount() == 1 ? view()->GetTask(0)->Child(0) : nullptr;
    } else {
        m_window->importTaskList({source});
        task = view()->GetTaskCount() == 1 ? view()->GetTask(0) : nullptr;
    }
    if (task != nullptr) {
        click(task);
    }
    return task;
}

QString ProfileSettingsTaskTableTest::widePixelsFile() {
    const QString file = QString::fromStdString(m_folder->file("wide pixels.mp4"));
    const bool made =
        QFileInfo::exists(file) ||
        ImportFixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=2.5", "-f",
                                   "lavfi", "-i", "sine=f=440:d=2.5", "-vf", "setsar=4/3", "-c:v",
                                   "libx264", "-c:a", "aac", "-shortest", file});
    return made ? file : QString();
}

QString ProfileSettingsTaskTableTest::convertInto(const QString& out, QString* writtenSize) {
    if (!QDir(out).removeRecursively() || !QDir().mkpath(out)) {
        return QStringLiteral("the folder %1 could not be emptied").arg(out);
    }
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), out);
    if (conversion() == nullptr) {
        return QStringLiteral("the main window has no conversion window");
    }
    QTest::mouseClick(button("converterButton"), Qt::LeftButton);
    const QString wrong = ConversionWait::untilConfirmed(conversion(), 180000);
    if (!wrong.isEmpty()) {
        return wrong;
    }
    const QFileInfoList written = QDir(out).entryInfoList({QStringLiteral("*.mp4")}, QDir::Files);
    if (written.size() != 1) {
        return QStringLiteral("%1 outputs written, one expected").arg(written.size());
    }
    const ShapeFixtures::VideoFacts facts =
        ShapeFixtures::videoFacts(written.first().absoluteFilePath().toStdString());
    if (!facts.readable) {
        return written.first().fileName() + QStringLiteral(" cannot be read");
    }
    *writtenSize = QStringLiteral("%1*%2").arg(facts.width).arg(facts.height);
    return QString();
}

void ProfileSettingsTaskTableTest::tableShowsWhatTheConversionWrites_data() {
    QTest::addColumn<QString>("source");  // a disc folder, else a media file
    QTest::addColumn<QString>("size");    // the picture as it is seen
    QTest::addColumn<bool>("ratesKnown");
    // Pixels 32:27 wide: 720x480 stored, seen at 854x480.
    QTest::newRow("16:9 DVD title") << QString::fromStdString(DiscFixtures::wideDvdFolder())
                                    << QStringLiteral("854*480") << false;
    QTest::newRow("file with wide pixels")
        << widePixelsFile() << QStringLiteral("426*240") << true;
}

// The table describes the task as its conversion does: the size the output
// is written at (the pixel shape applied), the source's bit rates where the
// source tells them, and the estimate from the exact length.
void ProfileSettingsTaskTableTest::tableShowsWhatTheConversionWrites() {
    QFETCH(QString, source);
    QFETCH(QString, size);
    QFETCH(bool, ratesKnown);
    QVERIFY2(!source.isEmpty(), "the source could not be made");
    TaskItem* task = importAndClick(source);
    QVERIFY(task != nullptr);
    const TaskTable table = openSettings();
    QCOMPARE(table.target(QStringLiteral("Video Size(pix)")), size);
    QCOMPARE(table.source(QStringLiteral("Video Size(pix)")), size);
    for (const char* rate : {"Audio Bitrate(bps)", "Video Bitrate(kbps)"}) {
        const QString shown = table.source(QLatin1String(rate));
        if (ratesKnown) {
            QVERIFY2(shown.toLongLong() > 0, qPrintable(rate + (": " + shown)));
        } else {
            QCOMPARE(shown, QStringLiteral("unknown"));
        }
    }
    // From the exact length (the file's half second counts).
    QVERIFY(!table.target(QStringLiteral("File Size")).isEmpty());
    QCOMPARE(table.target(QStringLiteral("File Size")), table.estimateFor(task->GetDuration()));
    ImportFixtures::keepScreen(QStringLiteral("settings_table_writes_%1")
                                   .arg(QString::fromLatin1(QTest::currentDataTag())
                                            .replace(QRegularExpression("\\W"), "_")));
    closeSettings();

    // The conversion writes the size the table showed.
    QString written;
    VERIFY_NOTHING_WRONG(convertInto(QString::fromStdString(m_folder->file("writes")), &written));
    QCOMPARE(written, size);
}

void ProfileSettingsTaskTableTest::editorIsToldTheAutomaticSizeWritten_data() {
    QTest::addColumn<QString>("source");  // a disc folder, else a media file
    QTest::newRow("16:9 DVD title") << QString::fromStdString(DiscFixtures::wideDvdFolder());
    QTest::newRow("file with wide pixels") << widePixelsFile();
}

// With a profile of automatic picture size the editor is told the size the
// device fitting gives the task, " (Auto)": the size its conversion writes.
void ProfileSettingsTaskTableTest::editorIsToldTheAutomaticSizeWritten() {
    QFETCH(QString, source);
    QVERIFY2(!source.isEmpty(), "the source could not be made");
    QVERIFY(importAndClick(source) != nullptr);
    AVBased::IProfileVideo* video = m_window->currentProfile()->GetVideo();
    QVERIFY(video != nullptr);
    // The window's own profile: its size is given back on every way out.
    const int width = video->GetWidth();
    const int height = video->GetHeight();
    const auto restore = qScopeGuard([&] {
        video->SetWidth(width);
        video->SetHeight(height);
    });
    video->SetWidth(AVBased::PROFILE_VALUE_AUTO);
    video->SetHeight(AVBased::PROFILE_VALUE_AUTO);
    QSignalSpy told(m_window.get(), &MyMainWindow::sentSizeAndRatioToEditorDialog);
    m_window->ReadProfileSizeInfoForCrop();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0][2].toString(), QStringLiteral(" (Auto)"));
    const QString shown = QStringLiteral("%1*%2").arg(told[0][0].toInt()).arg(told[0][1].toInt());
    QString written;
    VERIFY_NOTHING_WRONG(convertInto(QString::fromStdString(m_folder->file("auto")), &written));
    QCOMPARE(shown, written);
}

IMPORT_TEST(ProfileSettingsTaskTableTest)
#include "ProfileSettingsTaskTableTest.moc"
