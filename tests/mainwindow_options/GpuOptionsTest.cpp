// The Acceleration page as the main window keeps it: its switches are
// usable only where the AV manager's probe found a GPU capability, and what
// OK hands over reaches the player's decoding and the converter. No GPU
// exists on a test machine, so the probe's answer is made up; the devices
// then fail to open and the work is done in software, as the program's log
// says.
#include "GpuOptionsTest.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include "CAppSettings.h"
#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "FakeGpu.h"
#include "OptionDialog.h"
#include "PlayerView.h"
#include "PreviewFrame.h"
#include "TarvoRuntime.h"
#include "TaskItemTreeView.h"
#include "WindowLookup.h"
#include "mymainwindow.h"

using WindowLookup::child;

namespace {

// Upper limits for the waits below, not delays: a wait ends as soon as its condition holds.
constexpr int kImportTimeoutMs = 30000;
constexpr int kPictureTimeoutMs = 10000;
constexpr int kConversionTimeoutMs = 180000;

// Makes a one-second clip of 25 frames, 160x120, with H.264 video and AAC sound. On failure
// ffmpeg's own words go to the test output.
bool makeClip(const QString& path) {
    QProcess ffmpeg;
    // ffmpeg writes its errors to the error channel; merged, they are what readAll returns.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=s=160x120:r=25:d=1"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                  QStringLiteral("-c:a"), QStringLiteral("aac"), path});
    // waitForFinished is false both when ffmpeg could not be started and when it runs past a
    // minute. It comes first because the exit code means something only after the process has
    // ended.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", ffmpeg.readAll().constData());
        return false;
    }
    return true;
}

// The program's log ("App.log" in its home folder) from byte from on.
QString logSince(qint64 from) {
    // Lines still held by the logger would be missing from the file without this.
    GetTarvoLogger()->Flush();
    QFile file(QString::fromStdString(g_appSettings.GetAppHomeDir()) + QStringLiteral("App.log"));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// A bookmark for logSince: taken just before an action, it leaves out the lines that earlier steps
// wrote.
qint64 logSize() {
    GetTarvoLogger()->Flush();
    return QFileInfo(QString::fromStdString(g_appSettings.GetAppHomeDir()) +
                     QStringLiteral("App.log"))
        .size();
}

// Opens the Options dialog on its Acceleration page.
OptionDialog* openAcceleration(MyMainWindow& window) {
    // The dialog is the window's child before it is shown, so it can be looked up ahead of the
    // click.
    auto* dialog = window.findChild<OptionDialog*>();
    child<QToolButton>(&window, "optionButton")->click();
    auto* pages = child<QListWidget>(dialog, "listWidget");
    for (int row = 0; row < pages->count(); ++row) {
        // The page is found by its text, so its place in the list does not matter.
        if (pages->item(row)->text().contains(QStringLiteral("Acceleration"))) {
            pages->setCurrentRow(row);
        }
    }
    return dialog;
}

// Brings a check box to the wanted state with a real click, and only if it differs, since a click
// toggles. The point lies half the box's height from the left edge, where the indicator is: a box
// 20 high is clicked at (10, 10). A failed comparison marks the test as failed but returns only
// from this helper.
void clickBox(QCheckBox* box, bool checked) {
    if (box->isChecked() != checked) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier,
                          QPoint(box->height() / 2, box->height() / 2));
    }
    QCOMPARE(box->isChecked(), checked);
}

}  // namespace

void GpuOptionsTest::initTestCase() {
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    QVERIFY(m_media.isValid());
    m_clip = m_media.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(makeClip(m_clip));
}

// The probe's answer is a set of bits: 2 for VA-API, 4 for NVENC, 2 + 4 = 6 for both. Decoding is
// expected to be usable with 2 alone, encoding with any of the three.
void GpuOptionsTest::switchesFollowTheProbe_data() {
    QTest::addColumn<int>("supported");
    QTest::addColumn<bool>("decodeUsable");
    QTest::addColumn<bool>("encodeUsable");
    QTest::newRow("nothing found") << 0 << false << false;
    QTest::newRow("VA-API") << 2 << true << true;
    QTest::newRow("NVENC") << 4 << false << true;
    QTest::newRow("both") << 6 << false << true;
}

void GpuOptionsTest::switchesFollowTheProbe() {
    QFETCH(int, supported);
    QFETCH(bool, decodeUsable);
    QFETCH(bool, encodeUsable);
    // Declared before the window, so the made-up answer is there when the window is built and is
    // destroyed after it.
    FakeGpu gpu(supported);
    MyMainWindow window(nullptr, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    OptionDialog* dialog = openAcceleration(window);
    QVERIFY(dialog->isVisible());
    auto* decode = child<QCheckBox>(dialog, "cbGPUDecode");
    auto* encode = child<QCheckBox>(dialog, "cbGPUEncode");
    QCOMPARE(decode->isEnabled(), decodeUsable);
    QCOMPARE(encode->isEnabled(), encodeUsable);
    // A click on a disabled switch changes nothing.
    const bool wasChecked = decode->isChecked();
    QTest::mouseClick(decode, Qt::LeftButton, Qt::NoModifier,
                      QPoint(decode->height() / 2, decode->height() / 2));
    // Only the VA-API row expects the click to flip the switch; in the other three it must keep
    // its state.
    QCOMPARE(decode->isChecked(), decodeUsable ? !wasChecked : wasChecked);
    child<QPushButton>(dialog, "cancelButton")->click();
}

void GpuOptionsTest::switchesReachThePlayerAndTheConverter() {
    // 2 is the answer with which both switches are usable, as the table above has it; clickBox
    // could not turn on a disabled one.
    FakeGpu gpu(2);
    MyMainWindow window(nullptr, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.importTaskList(QStringList{m_clip});
    // The task may arrive after importTaskList has returned, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(window.taskItems().size(), 1, kImportTimeoutMs);
    window.findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"))->SelectRow(0);
    window.shouldSelectItem();
    auto* pane = window.findChild<PreviewFrame*>(QStringLiteral("playerFrame"));
    auto* play = child<QToolButton>(&window, "playButton");

    // Both switches on through the dialog.
    OptionDialog* dialog = openAcceleration(window);
    clickBox(child<QCheckBox>(dialog, "cbGPUDecode"), true);
    clickBox(child<QCheckBox>(dialog, "cbGPUEncode"), true);
    child<QPushButton>(dialog, "okButton")->click();

    // The preview decodes on the device the probe named, here falling back.
    qint64 from = logSize();
    QTRY_VERIFY(play->isEnabled());
    play->click();
    // A picture proves that decoding went on without the device, and waiting for it gives the
    // player time to log the attempt.
    QTRY_VERIFY_WITH_TIMEOUT(!pane->GetView()->GetFrameImage().isNull(), kPictureTimeoutMs);
    QString log = logSince(from);
    QVERIFY2(log.contains(QStringLiteral("GPU decoding through VA-API is not available")),
             qPrintable(log));
    window.MainUiPlayerPause();

    // The conversion tries both and converts in software.
    const QString out = m_media.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    auto* folders = child<QComboBox>(&window, "outputComboBox");
    // Put in front and made current, so the conversion writes into the test's own folder.
    folders->insertItem(0, out);
    folders->setCurrentIndex(0);
    // Moved on past the preview's lines, which name VA-API too and must not count for the
    // conversion.
    from = logSize();
    child<QAbstractButton>(&window, "converterButton")->click();
    auto* conversion = window.findChild<ConversionDialog*>();
    auto* start = child<QAbstractButton>(conversion, "startButton");
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion, kConversionTimeoutMs));
    log = logSince(from);
    QVERIFY2(log.contains(QStringLiteral("GPU decoding through VA-API, GPU encoding with "
                                         "h264_vaapi")),
             qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("; encoding with libx264")), qPrintable(log));
    // size() is 0 for a missing file as well, so this covers both a missing and an empty output.
    QVERIFY(QFileInfo(out + QStringLiteral("/clip.mp4")).size() > 0);
    start->click();
    QTRY_VERIFY(!conversion->isVisible());

    // Switched off again: neither tries the GPU.
    dialog = openAcceleration(window);
    clickBox(child<QCheckBox>(dialog, "cbGPUDecode"), false);
    clickBox(child<QCheckBox>(dialog, "cbGPUEncode"), false);
    child<QPushButton>(dialog, "okButton")->click();
    // The second run writes the same name, so the first output has to go; a failed removal ends
    // the test here.
    QVERIFY(QFile::remove(out + QStringLiteral("/clip.mp4")));
    from = logSize();
    child<QAbstractButton>(&window, "converterButton")->click();
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion, kConversionTimeoutMs));
    log = logSince(from);
    // With its trailing space this matches both "GPU decoding" and "GPU encoding", so neither
    // attempt may have been logged.
    QVERIFY2(!log.contains(QStringLiteral("GPU ")), qPrintable(log));
    start->click();
    QTRY_VERIFY(!conversion->isVisible());
}
