// Sources the tools users have write (ToolSources.h), converted from the
// main window over the real converter: the table's rows the window takes,
// added with the Add button's dialog, merged by the main window's "Merge
// into one file" into one MP4 H.264 output whose parts' sounds each go on
// without a jump; and the AVI the ffmpeg command line remuxed from H.264
// with B pictures, re-encoded, each of its pictures once at its own rate.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "ConversionDialog.h"
#include "ConversionItem.h"
#include "ConversionItemModel.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "LengthCases.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "ToolSources.h"
#include "WindowBatch.h"
#include "mymainwindow.h"

namespace {

constexpr int kMp4Video = 10001001;  // "MP4 H.264 Video", a re-encode

// The table's rows the window converts, of a route.
std::vector<ToolSources::Source> windowRows(ToolSources::Route route) {
    std::vector<ToolSources::Source> rows;
    for (const ToolSources::Source& s : ToolSources::rowsOf(route)) {
        if (s.byWindow) {
            rows.push_back(s);
        }
    }
    return rows;
}

}  // namespace

class ToolSourcesMergeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void mergedPartsKeepTheirSoundContinuous();
    void anAviRemuxReEncodesEachPictureOnce();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    ConversionDialog* conversion() const { return m_window->findChild<ConversionDialog*>(); }
    // Makes the rows' sources in a folder of their own; their paths, or none
    // with the failure recorded.
    QStringList make(const std::vector<ToolSources::Source>& rows, const QString& folder);
    // Adds files with the Add button's dialog, converts them with the
    // re-encoding profile into the folder out, merged into one file or not,
    // and waits for the batch's end; *outputs the batch's rows' outputs of
    // finished tasks. "" when the batch completed with every row finished,
    // else what went wrong.
    QString convert(const QStringList& files, bool merge, const QString& out, QStringList* outputs);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

IMPORT_TEST(ToolSourcesMergeTest)

void ToolSourcesMergeTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ToolSourcesMergeTest::cleanup() {
    if (conversion() != nullptr && conversion()->isVisible()) {
        if (ConversionWait::startText(conversion()) == ConversionWait::completedText()) {
            conversion()->on_startButton_clicked();
        } else {
            conversion()->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
        }
    }
    QTRY_VERIFY(conversion() == nullptr || !conversion()->isVisible());
    m_window->findChild<QCheckBox*>(QStringLiteral("cbMerge"))->setChecked(false);
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void ToolSourcesMergeTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

QStringList ToolSourcesMergeTest::make(const std::vector<ToolSources::Source>& rows,
                                       const QString& folder) {
    std::string failed;
    QStringList paths;
    if (!QDir().mkpath(folder)) {
        return paths;
    }
    for (const std::string& made : LengthCases::makeAll(rows, folder.toStdString(), &failed)) {
        paths.append(QString::fromStdString(made));
    }
    if (!failed.empty()) {
        QTest::qFail(("cannot make " + failed).c_str(), __FILE__, __LINE__);
    }
    return paths;
}

QString ToolSourcesMergeTest::convert(const QStringList& files, bool merge, const QString& out,
                                      QStringList* outputs) {
    m_window->findChild<QCheckBox*>(QStringLiteral("cbMerge"))->setChecked(merge);
    const QString wrong = WindowBatch::convertToTheEnd(*m_window, *m_boxes, files, kMp4Video, out);
    if (!wrong.isEmpty()) {
        return wrong;
    }
    const auto* rows = qobject_cast<const ConversionItemModel*>(
        conversion()->findChild<QAbstractItemView*>(QStringLiteral("conversionTreeView"))->model());
    if (rows == nullptr || rows->rowCount() != (merge ? 1 : files.size())) {
        return QStringLiteral("the batch does not have its rows: ") +
               ConversionWait::stateOf(conversion());
    }
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString state = rows->index(row, 3).data().toString();
        if (state != QLatin1String("Finished")) {
            return QStringLiteral("row %1 ended %2: %3")
                .arg(row)
                .arg(state, rows->index(row, 1).data(Qt::ToolTipRole).toString());
        }
        outputs->append(rows->itemAt(row)->outputPath());
    }
    return QString();
}

void ToolSourcesMergeTest::mergedPartsKeepTheirSoundContinuous() {
    const std::vector<ToolSources::Source> rows = windowRows(ToolSources::kMerge);
    const QStringList sources = make(rows, path(QStringLiteral("merge")));
    QCOMPARE(sources.size(), static_cast<int>(rows.size()));
    QStringList outputs;
    const QString wrong = convert(sources, true, path(QStringLiteral("merged")), &outputs);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    ImportFixtures::keepScreen(QStringLiteral("tool_sources_merged"));
    QCOMPARE(outputs.size(), 1);
    const std::string problem = ToolSources::mergeProblem(rows, outputs.front().toStdString());
    QVERIFY2(problem.empty(), problem.c_str());
}

void ToolSourcesMergeTest::anAviRemuxReEncodesEachPictureOnce() {
    std::vector<ToolSources::Source> rows;
    for (const ToolSources::Source& s : windowRows(ToolSources::kReEncode)) {
        if (QString::fromStdString(s.name).endsWith(QLatin1String(".avi"))) {
            rows.push_back(s);
        }
    }
    QVERIFY(!rows.empty());
    const QStringList sources = make(rows, path(QStringLiteral("avi")));
    QCOMPARE(sources.size(), static_cast<int>(rows.size()));
    QStringList outputs;
    const QString wrong = convert(sources, false, path(QStringLiteral("avi-out")), &outputs);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(outputs.size(), sources.size());
    for (int i = 0; i < outputs.size(); ++i) {
        const std::string problem =
            ToolSources::reEncodeProblem(rows.at(i), outputs.at(i).toStdString());
        QVERIFY2(problem.empty(), problem.c_str());
    }
}

#include "ToolSourcesMergeTest.moc"
