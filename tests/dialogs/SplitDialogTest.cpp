#include "SplitDialogTest.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtTest>

#include "MessageBoxRecorder.h"
#include "SplitDialogClass.h"
#include "TaskItem.h"

namespace {

const char kTimeRefused[] = "The input value in Time box is invalid, please enter a valid one.";
const char kSizeRefused[] =
    "The input value in Size box should be more than 20MB. Please enter a valid value.";

// A task of length ms from trimStart, known by its trim end, or by its
// duration when byDuration, else only by its length text.
struct TaskShape {
    int trimStart;
    int trimEnd;
    double duration;
    const char* lengthText;
};

void shape(TaskItem& task, const TaskShape& s) {
    task.SetTrimStart(s.trimStart);
    task.SetTrimEnd(s.trimEnd);
    task.SetDuration(s.duration);
    task.SetTrimmedLengthText(QString::fromLatin1(s.lengthText));
}

template <typename T>
T* child(QObject* parent, const char* name) {
    return parent->findChild<T*>(QLatin1String(name));
}

void pressOk(SplitDialogClass& dialog) {
    child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

}  // namespace

void SplitDialogTest::init() {
    m_boxes = new MessageBoxRecorder(this);
}

void SplitDialogTest::cleanup() {
    delete m_boxes;
    m_boxes = nullptr;
}

void SplitDialogTest::segmentsByNumber_data() {
    QTest::addColumn<int>("trimStart");
    QTest::addColumn<int>("trimEnd");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("segments");
    // The parts cover the whole length; the rounding is spread over them.
    QTest::newRow("10 s from 2 s in 3")
        << 2000 << 12000 << 3 << QStringList{"2000-5333", "5333-8666", "8666-12000"};
    QTest::newRow("9 s in 3") << 0 << 9000 << 3 << QStringList{"0-3000", "3000-6000", "6000-9000"};
    // Beyond a million milliseconds the bounds are still whole numbers.
    QTest::newRow("30 min in 2") << 0 << 1800000 << 2 << QStringList{"0-900000", "900000-1800000"};
    QTest::newRow("none") << 0 << 9000 << 0 << QStringList{};
}

void SplitDialogTest::segmentsByNumber() {
    QFETCH(int, trimStart);
    QFETCH(int, trimEnd);
    QFETCH(int, count);
    QFETCH(QStringList, segments);
    TaskItem task(nullptr);
    shape(task, {trimStart, trimEnd, 0, ""});
    QCOMPARE(SplitDialogClass::SegmentsByNumber(&task, count), segments);
    QVERIFY(SplitDialogClass::SegmentsByNumber(nullptr, count).isEmpty());
}

void SplitDialogTest::segmentsByTime_data() {
    QTest::addColumn<int>("trimEnd");
    QTest::addColumn<int>("partMs");
    QTest::addColumn<QStringList>("segments");
    QTest::newRow("4 s parts of 9 s")
        << 9000 << 4000 << QStringList{"0-4000", "4000-8000", "8000-9000"};
    QTest::newRow("4 min parts of 10 min")
        << 600000 << 240000 << QStringList{"0-240000", "240000-480000", "480000-600000"};
    QTest::newRow("exact multiple") << 8000 << 4000 << QStringList{"0-4000", "4000-8000"};
    QTest::newRow("longer than the task") << 3000 << 4000 << QStringList{"0-3000"};
    // A part duration of 0 would never end: the whole task is one part.
    QTest::newRow("zero") << 9000 << 0 << QStringList{"0-9000"};
}

void SplitDialogTest::segmentsByTime() {
    QFETCH(int, trimEnd);
    QFETCH(int, partMs);
    QFETCH(QStringList, segments);
    TaskItem task(nullptr);
    shape(task, {0, trimEnd, 0, ""});
    QCOMPARE(SplitDialogClass::SegmentsByTime(&task, partMs), segments);
}

void SplitDialogTest::lengthOfTheTask_data() {
    QTest::addColumn<int>("trimStart");
    QTest::addColumn<int>("trimEnd");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("lengthText");
    QTest::addColumn<qint64>("length");
    QTest::newRow("trim range") << 1500 << 7250 << 20.0 << "00:00:05" << qint64(5750);
    // To the end of the source: the duration counts, its fraction too.
    QTest::newRow("to the end") << 1000 << -1 << 9.6 << "00:00:08" << qint64(8600);
    QTest::newRow("only the text") << 0 << -1 << 0.0 << "01:02:03" << qint64(3723000);
}

void SplitDialogTest::lengthOfTheTask() {
    QFETCH(int, trimStart);
    QFETCH(int, trimEnd);
    QFETCH(double, duration);
    QFETCH(QString, lengthText);
    QFETCH(qint64, length);
    TaskItem task(nullptr);
    shape(task, {trimStart, trimEnd, duration, ""});
    task.SetTrimmedLengthText(lengthText);
    QCOMPARE(SplitDialogClass::TaskLengthMSecs(&task), length);
}

void SplitDialogTest::timeTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms");
    QTest::newRow("hours") << "01:02:03" << 3723000;
    QTest::newRow("not a number") << "00:x:05" << 5000;
    QTest::newRow("two fields") << "00:07" << 420000;
    QTest::newRow("empty") << "" << 0;
}

void SplitDialogTest::timeTexts() {
    QFETCH(QString, text);
    QFETCH(int, ms);
    QCOMPARE(SplitDialogClass::ConvertQStringToMSecs(text), ms);
}

void SplitDialogTest::okRefusesWhatCannotBeSplit_data() {
    QTest::addColumn<bool>("available");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("time 0") << true << 1 << QTime(0, 0) << 50 << kTimeRefused;
    QTest::newRow("time 1 s") << true << 1 << QTime(0, 0, 1) << 0 << "";
    // The milliseconds of a time do not count.
    QTest::newRow("time under 1 s") << true << 1 << QTime(0, 0, 0, 500) << 0 << kTimeRefused;
    QTest::newRow("size 19") << true << 2 << QTime(0, 0) << 19 << kSizeRefused;
    QTest::newRow("size 20") << true << 2 << QTime(0, 0) << 20 << "";
    QTest::newRow("number") << true << 0 << QTime(0, 0) << 0 << "";
    QTest::newRow("off") << false << 1 << QTime(0, 0) << 0 << "";
}

void SplitDialogTest::okRefusesWhatCannotBeSplit() {
    QFETCH(bool, available);
    QFETCH(int, mode);
    QFETCH(QTime, time);
    QFETCH(int, size);
    QFETCH(QString, refusal);
    TaskItem task(nullptr);
    task.SetSplitEnabled(available);
    task.SetSplitMode(mode);
    task.SetSplitTime(time);
    task.SetSplitSize(size);
    SplitDialogClass dialog(nullptr);
    dialog.SetTaskItem(&task);
    dialog.show();
    dialog.LoadTaskSplitInfo();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    pressOk(dialog);
    if (refusal.isEmpty()) {
        QCOMPARE(accepted.size(), 1);
        QVERIFY(m_boxes->texts().isEmpty());
        QVERIFY(!dialog.isVisible());
    } else {
        QCOMPARE(m_boxes->texts(), QStringList{refusal});
        QCOMPARE(accepted.size(), 0);
        QVERIFY(dialog.isVisible());
    }
}

void SplitDialogTest::boxesKeepTheirRanges() {
    SplitDialogClass dialog(nullptr);
    auto* number = child<QSpinBox>(&dialog, "numberSpinBox");
    auto* size = child<QSpinBox>(&dialog, "sizeSpinBox");
    QCOMPARE(number->minimum(), 2);
    QCOMPARE(number->maximum(), 99);
    QCOMPARE(size->minimum(), 0);
    QCOMPARE(size->maximum(), 10240);
    // A duration is typed with its seconds.
    QCOMPARE(child<QTimeEdit>(&dialog, "timeEdit")->displayFormat(), QStringLiteral("HH:mm:ss"));
    TaskItem task(nullptr);
    task.SetSplitCount(1);
    task.SetSplitSize(20000);
    dialog.SetTaskItem(&task);
    dialog.LoadTaskSplitInfo();
    // A task value outside a box's range is taken as the box shows it.
    QCOMPARE(dialog.GetSplitCount(), 2);
    QCOMPARE(dialog.GetSplitSize(), 10240.0);
}

void SplitDialogTest::boxesFollowAvailableAndTheWay() {
    SplitDialogClass dialog(nullptr);
    dialog.show();
    auto* available = child<QCheckBox>(&dialog, "splitCheckBox");
    auto* byNumber = child<QRadioButton>(&dialog, "radioButtonnumber");
    auto* byTime = child<QRadioButton>(&dialog, "radioButtontime");
    auto* bySize = child<QRadioButton>(&dialog, "radioButtonsize");
    QWidget* boxes[] = {child<QSpinBox>(&dialog, "numberSpinBox"),
                        child<QTimeEdit>(&dialog, "timeEdit"),
                        child<QSpinBox>(&dialog, "sizeSpinBox")};
    const auto enabled = [&] {
        QList<bool> states;
        for (QWidget* w : {static_cast<QWidget*>(byNumber), static_cast<QWidget*>(byTime),
                           static_cast<QWidget*>(bySize), boxes[0], boxes[1], boxes[2]}) {
            states.append(w->isEnabled());
        }
        return states;
    };
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false, false}));
    available->click();
    QVERIFY(dialog.IsSplitEnabled());
    QCOMPARE(enabled(), (QList<bool>{true, true, true, false, false, false}));
    byTime->click();
    QCOMPARE(dialog.GetSplitMode(), 1);
    QCOMPARE(enabled(), (QList<bool>{true, true, true, false, true, false}));
    bySize->click();
    QCOMPARE(dialog.GetSplitMode(), 2);
    QCOMPARE(enabled(), (QList<bool>{true, true, true, false, false, true}));
    available->click();
    QVERIFY(!dialog.IsSplitEnabled());
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false, false}));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Video Split"));
}

void SplitDialogTest::taskSettingsInAndOut() {
    TaskItem task(nullptr);
    task.SetSplitEnabled(true);
    task.SetSplitMode(1);
    task.SetSplitCount(5);
    task.SetSplitTime(QTime(0, 1, 30));
    task.SetSplitSize(700);
    SplitDialogClass dialog(nullptr);
    dialog.SetTaskItem(&task);
    dialog.LoadTaskSplitInfo();
    QVERIFY(child<QCheckBox>(&dialog, "splitCheckBox")->isChecked());
    QVERIFY(child<QRadioButton>(&dialog, "radioButtontime")->isChecked());
    QCOMPARE(child<QSpinBox>(&dialog, "numberSpinBox")->value(), 5);
    QCOMPARE(child<QTimeEdit>(&dialog, "timeEdit")->time(), QTime(0, 1, 30));
    QCOMPARE(child<QSpinBox>(&dialog, "sizeSpinBox")->value(), 700);
    QCOMPARE(dialog.GetSplitTimeMSecs(), 90000);

    child<QRadioButton>(&dialog, "radioButtonnumber")->click();
    child<QSpinBox>(&dialog, "numberSpinBox")->setValue(4);
    child<QTimeEdit>(&dialog, "timeEdit")->setTime(QTime(0, 2, 0, 500));
    QCOMPARE(dialog.GetSplitTimeMSecs(), 120000);
    dialog.SetTaskSplitInfo();
    QCOMPARE(task.GetSplitMode(), 0);
    QCOMPARE(task.GetSplitCount(), 4);
    QCOMPARE(task.GetSplitTime(), QTime(0, 2, 0, 500));
    QCOMPARE(task.GetSplitSize(), 700.0);
    QVERIFY(task.IsSplitEnabled());

    // Another task with splitting off loads as off.
    TaskItem other(nullptr);
    dialog.SetTaskItem(&other);
    dialog.LoadTaskSplitInfo();
    QVERIFY(!dialog.IsSplitEnabled());
    QVERIFY(!child<QRadioButton>(&dialog, "radioButtonnumber")->isEnabled());
}

void SplitDialogTest::segmentsAreEmittedForTheBoundTaskOnly() {
    SplitDialogClass dialog(nullptr);
    QSignalSpy segments(&dialog, &SplitDialogClass::splitItemInfoList);
    dialog.SplitBaseOnNumber();
    dialog.SplitBaseOnTime();
    QCOMPARE(segments.size(), 0);
    TaskItem task(nullptr);
    shape(task, {0, 6000, 0, ""});
    task.SetSplitCount(3);
    task.SetSplitTime(QTime(0, 0, 4));
    dialog.SetTaskItem(&task);
    dialog.LoadTaskSplitInfo();
    dialog.SplitBaseOnNumber();
    dialog.SplitBaseOnTime();
    dialog.SplitBaseOnSize();
    QCOMPARE(segments.size(), 2);
    QCOMPARE(segments.at(0).at(0).toStringList(),
             (QStringList{"0-2000", "2000-4000", "4000-6000"}));
    QCOMPARE(segments.at(1).at(0).toStringList(), (QStringList{"0-4000", "4000-6000"}));
}
