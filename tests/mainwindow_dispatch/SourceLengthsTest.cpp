// What a source owes, through a conversion from the main window over the
// real converter: clean sources whose streams end apart by design (a
// slideshow whose last picture comes at 5 s of 15 s of music, a WMV whose
// pictures stop before its sound, subtitles past the end of the pictures
// and sound) finish with a re-encoding profile and with MKV Lossless Copy,
// their outputs as long as the source; cut sources (a WAV whose data chunk
// declares 2.4 GB and holds 20 s, a picture track 2 s short of the 300 s
// its tag declares) fail, their rows naming where the data stop.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <memory>

#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "LengthFixtures.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

namespace {

// A source of the batch and how its row must end: finished with an output
// lasting least to most seconds, or failed with a reason holding `told`.
struct Source {
    QString name;
    double least = 0;
    double most = 0;
    QString told;  // "" when it must finish
};

}  // namespace

class SourceLengthsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void sourcesEndAsTheyOwe_data();
    void sourcesEndAsTheyOwe();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    ConversionDialog* conversion() const { return m_window->findChild<ConversionDialog*>(); }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QList<Source> m_sources;
};

IMPORT_TEST(SourceLengthsTest)

void SourceLengthsTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    QVERIFY(QDir().mkpath(path("src")));
    const auto file = [this](const char* name) {
        return path(QStringLiteral("src/") + QLatin1String(name)).toStdString();
    };
    QVERIFY(LengthFixtures::slideshow(file("slideshow.mkv")));
    QVERIFY(LengthFixtures::picturesFirst(file("pictures-first.wmv")));
    QVERIFY(LengthFixtures::subtitlePastTheEnd(file("subtitle-past-the-end.mkv"), true));
    QVERIFY(LengthFixtures::wav(file("recording-cut.wav"), 20, 2400000000u));
    QVERIFY(LengthFixtures::picturesShortOfTheirTag(file("pictures-2s-short.mkv"), 298, 300, 300));
    m_sources = {
        {"slideshow.mkv", 14.9, 15.6, ""},
        {"pictures-first.wmv", 5.9, 6.6, ""},
        {"subtitle-past-the-end.mkv", 7.9, 10.6, ""},
        {"recording-cut.wav", 0, 0, "ends at 20.00 s, before its declared duration of 150000.00 s"},
        {"pictures-2s-short.mkv", 0, 0,
         "is damaged at 00:04:58: its pictures stop at 00:04:58.0 while the converted range goes "
         "on to 00:05:00."},
    };
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void SourceLengthsTest::cleanup() {
    if (conversion() != nullptr && conversion()->isVisible()) {
        if (ConversionWait::startText(conversion()) == ConversionWait::completedText()) {
            conversion()->on_startButton_clicked();
        } else {
            conversion()->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
        }
    }
    QTRY_VERIFY(conversion() == nullptr || !conversion()->isVisible());
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void SourceLengthsTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

void SourceLengthsTest::sourcesEndAsTheyOwe_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("extension");
    QTest::newRow("MP4 H.264 Video") << 10001001 << ".mp4";
    QTest::newRow("MKV Lossless Copy") << 10001703 << ".mkv";
}

void SourceLengthsTest::sourcesEndAsTheyOwe() {
    QFETCH(int, profile);
    QFETCH(QString, extension);
    QStringList files;
    for (const Source& s : m_sources) {
        files.append(path("src/" + s.name));
    }
    m_window->importTaskList(files);
    QCOMPARE(view()->GetTaskCount(), m_sources.size());
    QVERIFY(DispatchFixtures::useProfile(*m_window, profile));
    const QString out = path(QString::number(profile));
    QVERIFY(QDir().mkpath(out));
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), out);
    m_window->on_converterButton_clicked();
    VERIFY_NOTHING_WRONG(ConversionWait::untilShown(conversion(), 30000));
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion(), 300000));
    const QAbstractItemModel* rows =
        conversion()->findChild<QAbstractItemView*>(QStringLiteral("conversionTreeView"))->model();
    QCOMPARE(rows->rowCount(), m_sources.size());
    // Every row judged, each one's fault told.
    QStringList wrong;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const Source& s = m_sources[row];
        const QString state = rows->index(row, 3).data().toString();
        const QString why = rows->index(row, 1).data(Qt::ToolTipRole).toString();
        const QString seen = s.name + QStringLiteral(": ") + state + QStringLiteral(" / ") + why;
        if (!s.told.isEmpty()) {
            if (!state.startsWith(QLatin1String("Error")) || !why.contains(s.told)) {
                wrong.append(seen);
            }
            continue;
        }
        if (state != QLatin1String("Finished")) {
            wrong.append(seen);
            continue;
        }
        // Read back: as long as the source's sound and pictures, no longer
        // than the source.
        const QString output =
            out + QLatin1Char('/') + QFileInfo(s.name).completeBaseName() + extension;
        const double seconds = DispatchFixtures::mediaSeconds(output);
        if (seconds < s.least || seconds > s.most) {
            wrong.append(output + QStringLiteral(": %1 s").arg(seconds));
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
    // The finished tasks' outputs and nothing of the failed ones.
    int finished = 0;
    for (const Source& s : m_sources) {
        finished += s.told.isEmpty() ? 1 : 0;
    }
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), finished);
    conversion()->on_startButton_clicked();
    QTRY_VERIFY(!conversion()->isVisible());
}

#include "SourceLengthsTest.moc"
