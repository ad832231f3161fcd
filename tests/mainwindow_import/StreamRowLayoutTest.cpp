// The stream row under the task list with a disc title selected, as the
// window lays it out at its least size and at a usual one: the labels,
// boxes and the forced-subtitles box sit side by side inside the row,
// none drawn over another, each label whole; the drop-down lists stay as
// wide as their longest entries.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "BlurayFixtures.h"
#include "DiscFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "StreamComboBox.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "mymainwindow.h"

namespace {

// The row's widgets, left to right.
const char* const kRowWidgets[] = {"subtitleLabel", "subtitleComboBox", "cbxForcesubtitles",
                                   "audioLabel",    "audioComboBox",    "videoLabel",
                                   "videoComboBox"};

}  // namespace

class StreamRowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void rowFitsAtEverySize_data();
    void rowFitsAtEverySize();
    void closedBoxShowsTheEntryWithItsBlanks();

private:
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    QWidget* child(const char* name) const {
        return m_window->findChild<QWidget*>(QLatin1String(name));
    }
    QComboBox* box(const char* name) const {
        return m_window->findChild<QComboBox*>(QLatin1String(name));
    }
    // Where the row's visible widgets overlap, leave the row or cut their
    // labels; "" when nowhere.
    QString rowFaults() const;
    // Opens the box's list with a click, as a user does: its width, the
    // list closed again (a picture named shot kept of it first, when
    // pictures are asked for).
    int openListWidth(QComboBox* box, const QString& shot) const;

    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    QSize m_startSize;
};

void StreamRowLayoutTest::initTestCase() {
    m_boxes = std::make_unique<BoxAnswerer>();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_startSize = m_window->size();
}

void StreamRowLayoutTest::cleanup() {
    m_window->on_clearButton_clicked();
    m_boxes->clear();
    m_window->resize(m_startSize);
}

void StreamRowLayoutTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
}

QString StreamRowLayoutTest::rowFaults() const {
    QStringList faults;
    QWidget* row = child("inputFrame");
    QList<QPair<QString, QRect>> shown;
    for (const char* name : kRowWidgets) {
        QWidget* widget = child(name);
        if (widget == nullptr || !widget->isVisible()) {
            continue;
        }
        const QRect rect(widget->mapTo(row, QPoint(0, 0)), widget->size());
        if (!row->rect().contains(rect)) {
            faults.append(QStringLiteral("%1 leaves the row").arg(QLatin1String(name)));
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->width() < label->minimumSizeHint().width()) {
                faults.append(QStringLiteral("%1 is cut").arg(QLatin1String(name)));
            }
        }
        for (const auto& other : shown) {
            if (other.second.intersects(rect)) {
                faults.append(
                    QStringLiteral("%1 overlaps %2").arg(QLatin1String(name), other.first));
            }
        }
        shown.append({QLatin1String(name), rect});
    }
    if (shown.size() < 5) {
        faults.append(QStringLiteral("only %1 widgets shown").arg(shown.size()));
    }
    return faults.join(QStringLiteral("; "));
}

int StreamRowLayoutTest::openListWidth(QComboBox* box, const QString& shot) const {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    QWidget* list = box->view()->window();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, 10000)) {
        return -1;
    }
    const int width = list->width();
    ImportFixtures::keepScreen(shot);
    box->hidePopup();
    if (!QTest::qWaitFor([list] { return !list->isVisible(); }, 10000)) {
        return -1;
    }
    return width;
}

void StreamRowLayoutTest::rowFitsAtEverySize_data() {
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QSize>("size");
    const struct {
        const char* name;
        QSize size;
    } sizes[] = {{"least size", QSize(1, 1)}, {"usual size", QSize(1280, 800)}};
    for (const auto& s : sizes) {
        if (BlurayFixtures::toolsAvailable()) {
            QTest::newRow(qPrintable(QStringLiteral("Blu-ray title, %1").arg(s.name)))
                << QString::fromStdString(BlurayFixtures::discFolder()) << s.size;
        }
        QTest::newRow(qPrintable(QStringLiteral("DVD title, %1").arg(s.name)))
            << QString::fromStdString(DiscFixtures::dvdFolder()) << s.size;
    }
}

void StreamRowLayoutTest::rowFitsAtEverySize() {
    QFETCH(QString, disc);
    QFETCH(QSize, size);
    QVERIFY2(!disc.isEmpty(), "the test disc could not be made");
    ImportFixtures::answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    QCOMPARE(view()->GetTaskCount(), 1);
    TaskItem* title = view()->GetTask(0)->Child(0);
    QVERIFY(title != nullptr);
    ImportFixtures::clickTask(view(), title);
    QTRY_COMPARE(m_window->selectedItem(), title);
    QVERIFY(box("audioComboBox")->count() > 0);
    QVERIFY(box("subtitleComboBox")->count() > 1);
    // A subtitle chosen: the forced box is enabled beside its box.
    box("subtitleComboBox")->setCurrentIndex(1);

    // A size below the least is raised to it.
    m_window->resize(size);
    // The row is laid out again when the boxes' entries and the window's
    // size have reached it: judge the row it settles to.
    static_cast<void>(QTest::qWaitFor([this] { return rowFaults().isEmpty(); }, 10000));
    const QString shot =
        QStringLiteral("stream_row_%1")
            .arg(QLatin1String(QTest::currentDataTag()))
            .replace(QRegularExpression(QStringLiteral("[ ,-]+")), QStringLiteral("_"));
    ImportFixtures::keepScreen(shot);
    const QString faults = rowFaults();
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("window %1x%2: %3")
                                              .arg(m_window->width())
                                              .arg(m_window->height())
                                              .arg(faults)));

    // Each list opens at least as wide as its longest entry.
    for (const char* name : {"subtitleComboBox", "audioComboBox"}) {
        QComboBox* streams = box(name);
        int longest = 0;
        for (int i = 0; i < streams->count(); ++i) {
            longest = qMax(longest, streams->fontMetrics().horizontalAdvance(streams->itemText(i)));
        }
        const int width = openListWidth(streams, shot + QLatin1Char('_') + streams->objectName());
        QVERIFY2(width >= longest, qPrintable(QStringLiteral("%1: list %2, longest entry %3")
                                                  .arg(QLatin1String(name))
                                                  .arg(width)
                                                  .arg(longest)));
    }
}

// A Blu-ray sound track's entry lines its fields up with blanks; the closed
// box shows it so, and one too narrow for it shows its beginning, blanks
// and all, then an ellipsis.
void StreamRowLayoutTest::closedBoxShowsTheEntryWithItsBlanks() {
    if (!BlurayFixtures::toolsAvailable()) {
        QSKIP("ffmpeg or genisoimage is missing");
    }
    const QString disc = QString::fromStdString(BlurayFixtures::discFolder());
    QVERIFY2(!disc.isEmpty(), "the test disc could not be made");
    ImportFixtures::answerFileDialog(disc, [this] { m_window->LoadDiscFolder(); });
    QCOMPARE(view()->GetTaskCount(), 1);
    TaskItem* title = view()->GetTask(0)->Child(0);
    ImportFixtures::clickTask(view(), title);
    QTRY_COMPARE(m_window->selectedItem(), title);
    auto* audio = qobject_cast<StreamComboBox*>(box("audioComboBox"));
    QVERIFY(audio != nullptr);
    const QString entry = audio->currentText();
    QVERIFY2(entry.contains(QStringLiteral("  ")), qPrintable(entry));

    const int whole = audio->fontMetrics().horizontalAdvance(entry);
    audio->setFixedWidth(whole + 80);
    QTRY_COMPARE(audio->width(), whole + 80);
    QCOMPARE(audio->shownText(), entry);
    // A few pixels short of the whole entry.
    audio->setFixedWidth(audio->width() - 80 + 20);
    QTRY_COMPARE(audio->width(), whole + 20);
    const QString shown = audio->shownText();
    QVERIFY2(shown != entry && shown.endsWith(QChar(0x2026)) && entry.startsWith(shown.chopped(1)),
             qPrintable(shown));
    audio->setMinimumWidth(0);
    audio->setMaximumWidth(QWIDGETSIZE_MAX);
}

IMPORT_TEST(StreamRowLayoutTest)
#include "StreamRowLayoutTest.moc"
