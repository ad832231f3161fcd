// The program's windows stay within the screen's available area (the
// watcher the program installs as it starts), on a real X server (run by
// CTest under Xvfb screens of 1366 x 1000 and 1366 x 768; skipped on other
// platforms), with the whole screen available and with a desktop panel
// taking its bottom 40 pixels (the work area the window manager announces):
// - the video editor, dragged low while it edits an MP3 and then opened on
//   a 4:3 clip, which makes it grow, is moved up, or shrinks its previews
//   where it cannot fit, so that every button of it can be reached;
// - every window of the main window, and a message box, shown where its
//   bottom right part lies off the area, comes back inside it.
#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "AVBased/player.h"
#include "EditorFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "MyVideoEditorDialogClass.h"
#include "MyWidget.h"
#include "NothingWrong.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "ScreenFit.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

namespace {

constexpr int kPanel = 40;

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What of window lies outside area: the window's frame, else the first
// shown button that does; "" when all is inside.
QString outside(QWidget* window, const QRect& area) {
    if (!area.contains(window->frameGeometry())) {
        return QStringLiteral("%1 at %2 leaves %3")
            .arg(QLatin1String(window->metaObject()->className()),
                 rectText(window->frameGeometry()), rectText(area));
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->window() != window) {
            continue;
        }
        const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!area.contains(shown)) {
            return QStringLiteral("the button \"%1\" (%2) at %3 leaves %4")
                .arg(button->text(), button->objectName(), rectText(shown), rectText(area));
        }
    }
    return QString();
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void theEditorGrowingLowOnTheScreenStaysInReach_data();
    void theEditorGrowingLowOnTheScreenStaysInReach();
    void everyWindowShownPartlyOffTheAreaComesBack_data();
    void everyWindowShownPartlyOffTheAreaComesBack();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    VideoEditorDialog* editor() const { return m_window->findChild<VideoEditorDialog*>(); }
    // The area the window manager announces: the screen less panel pixels
    // at its bottom. "" when the screen took it, else what it shows.
    [[nodiscard]] QString announceArea(int panel);
    // Selects row, presses Edit and waits until the editor plays; "" when
    // it did, else what went wrong.
    [[nodiscard]] QString editRow(int row);
    void closeEditor();

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void ScreenFitTest::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs an X server of a known size (CTest runs it under Xvfb)");
    }
    // As the program does when it starts.
    ScreenFit::watchApplication();
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    QVERIFY(QDir().mkpath(path("src")));
    QVERIFY2(EditorFixtures::makeGradientClip(path("src/gradient.mp4")),
             "ffmpeg could not make the clip");
    QVERIFY(ImportFixtures::runFfmpeg({"-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=44100:duration=20", "-c:a",
                                       "libmp3lame", path("src/tone.mp3")}));
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->importTaskList({path("src/tone.mp3"), path("src/gradient.mp4")});
    QTRY_COMPARE(view()->GetTaskCount(), 2);
}

void ScreenFitTest::cleanup() {
    closeEditor();
    m_boxes->clear();
}

void ScreenFitTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QVERIFY(announceArea(0).isEmpty());
    }
}

QString ScreenFitTest::announceArea(int panel) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry().adjusted(0, 0, 0, -panel);
    const QString value = QStringLiteral("%1, %2, %3, %4")
                              .arg(area.x())
                              .arg(area.y())
                              .arg(area.width())
                              .arg(area.height());
    if (QProcess::execute(QStringLiteral("xprop"), {"-root", "-f", "_NET_WORKAREA", "32c", "-set",
                                                    "_NET_WORKAREA", value}) != 0) {
        return QStringLiteral("xprop could not set the work area");
    }
    if (!QTest::qWaitFor([&] { return screen->availableGeometry() == area; }, 10000)) {
        return QStringLiteral("the screen's area stays %1, not %2")
            .arg(rectText(screen->availableGeometry()), rectText(area));
    }
    return QString();
}

QString ScreenFitTest::editRow(int row) {
    const QString opened = EditorFixtures::editRow(*m_window, row);
    if (!opened.isEmpty()) {
        return opened;
    }
    AVBased::IPlayer* player = editor()->GetPlayer();
    if (!QTest::qWaitFor([&] { return player->GetState() == AVBased::PLAYER_PLAYING; }, 10000)) {
        return QStringLiteral("row %1 did not play").arg(row);
    }
    return QString();
}

void ScreenFitTest::closeEditor() {
    if (editor() != nullptr && editor()->isVisible()) {
        editor()->form()->btnCancel->click();
        QTRY_VERIFY(!editor()->isVisible());
    }
}

void ScreenFitTest::theEditorGrowingLowOnTheScreenStaysInReach_data() {
    QTest::addColumn<int>("panel");
    QTest::newRow("the whole screen") << 0;
    QTest::newRow("a panel at the bottom") << kPanel;
}

void ScreenFitTest::theEditorGrowingLowOnTheScreenStaysInReach() {
    QFETCH(int, panel);
    VERIFY_NOTHING_WRONG(announceArea(panel));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    // The MP3 task's editor is dragged to the middle of the area and
    // closed there.
    VERIFY_NOTHING_WRONG(editRow(0));
    VERIFY_NOTHING_WRONG(outside(editor(), area));
    editor()->move(editor()->x(), area.top() + area.height() / 2);
    QTRY_COMPARE(editor()->frameGeometry().top(), area.top() + area.height() / 2);
    closeEditor();

    // Reopened there on the clip, it grows by its previews of the clip's
    // shape.
    VERIFY_NOTHING_WRONG(editRow(1));
    (void)QTest::qWaitFor([&] { return outside(editor(), area).isEmpty(); }, 5000);
    VERIFY_NOTHING_WRONG(outside(editor(), area));
    QCOMPARE(editor()->GetPlayerView()->height(), editor()->GetOutputFrame()->height());
    QVERIFY2(editor()->GetPlayerView()->height() >= 90,
             qPrintable(QString::number(editor()->GetPlayerView()->height())));
    ImportFixtures::keepScreen(QStringLiteral("screen_fit_editor_panel_%1").arg(panel));
}

void ScreenFitTest::everyWindowShownPartlyOffTheAreaComesBack_data() {
    QTest::addColumn<QString>("window");  // class name; "" for a message box
    QTest::addColumn<int>("panel");
    const QStringList names = {"MyMainWindow",     "frmProfileManager", "frmProfileSettings",
                               "PropertiesDialog", "QCMultiStream",     "ConversionDialog",
                               "OptionDialog",     "AboutDialog",       "SplitDialogClass",
                               "WebViewDialog",    "message box"};
    for (const int panel : {0, kPanel}) {
        for (const QString& name : names) {
            QTest::addRow("%s, panel %d", qPrintable(name), panel) << name << panel;
        }
    }
}

void ScreenFitTest::everyWindowShownPartlyOffTheAreaComesBack() {
    QFETCH(QString, window);
    QFETCH(int, panel);
    VERIFY_NOTHING_WRONG(announceArea(panel));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (window == QLatin1String("message box")) {
        // Where the box is as the answerer sees it, before it answers.
        QMessageBox box(QMessageBox::Information, QStringLiteral("Note"),
                        QStringLiteral("A box placed off the screen."), QMessageBox::Ok,
                        m_window.get());
        QString where = QStringLiteral("the box was not seen");
        m_boxes->observe([&] { where = outside(&box, area); });
        box.move(area.right() - 120, area.bottom() - 80);
        box.show();
        QTRY_COMPARE(m_boxes->seen().size(), 1);
        m_boxes->observe(nullptr);
        VERIFY_NOTHING_WRONG(where);
        return;
    }
    QWidget* shown = nullptr;
    if (window == QLatin1String("MyMainWindow")) {
        shown = m_window.get();
    } else {
        for (MyWidget* child : m_window->findChildren<MyWidget*>()) {
            if (child->isWindow() && window == QLatin1String(child->metaObject()->className())) {
                shown = child;
            }
        }
    }
    QVERIFY2(shown != nullptr, qPrintable(window));
    shown->hide();
    shown->move(area.right() - 120, area.bottom() - 80);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    (void)QTest::qWaitFor([&] { return outside(shown, area).isEmpty(); }, 5000);
    VERIFY_NOTHING_WRONG(outside(shown, area));
    if (shown != m_window.get()) {
        shown->hide();
    }
}

IMPORT_TEST(ScreenFitTest)
#include "ScreenFitTest.moc"
