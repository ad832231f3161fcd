// The program's windows stay within the screen's available area (the
// watcher the program installs as it starts), on a real X server with a
// window manager that frames windows (run by CTest under Xvfb screens of
// 1366 x 1000 and 1366 x 768 with openbox; skipped on other platforms),
// with the whole screen available and with a desktop panel reserving its
// bottom 30 pixels:
// - the video editor, dragged low while it edits an MP3 and then opened on
//   a clip of each shape (wide, 4:3, portrait, turned by its display
//   matrix, anamorphic), which makes it grow, is moved up, or shrinks its
//   previews where it cannot fit, and settles so, every button of it
//   whole;
// - every window of the main window, and a message box in the window
//   manager's frame, shown where its bottom right part lies off the area,
//   comes back inside it with its frame;
// - a window that cannot shrink to the area keeps its title bar on it;
// - the lists of the combo boxes of Options and Profile Settings, shown for
//   the first time, and of new windows of the program's own frame, open at
//   their boxes as the X server has them (the window manager places such a
//   window itself, and Qt must learn where).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "AVBased/player.h"
#include "DesktopPanel.h"
#include "EditorFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "MyVideoEditorDialogClass.h"
#include "MyWidget.h"
#include "NothingWrong.h"
#include "PlayerEditorOutputFrame.h"
#include "PlayerView.h"
#include "ScreenFit.h"
#include "ShapeFixtures.h"
#include "SteadyWait.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"
#include "profileSettings.h"

namespace {

constexpr int kPanel = 30;

// What of window lies outside area or is cut: the window's frame, the
// window itself where it is smaller than its contents need, else the first
// shown button that leaves the area or the window; "" when all is whole
// and inside.
QString outside(QWidget* window, const QRect& area) {
    const QString name = QLatin1String(window->metaObject()->className());
    if (!area.contains(window->frameGeometry())) {
        return QStringLiteral("%1 at %2 leaves %3")
            .arg(name, rectText(window->frameGeometry()), rectText(area));
    }
    const QSize needed = window->minimumSizeHint();
    if (window->height() < needed.height() || window->width() < needed.width()) {
        return QStringLiteral("%1 of %2x%3 cuts its contents, which need %4x%5")
            .arg(name)
            .arg(window->width())
            .arg(window->height())
            .arg(needed.width())
            .arg(needed.height());
    }
    const QRect inner(window->mapToGlobal(QPoint(0, 0)), window->size());
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->window() != window) {
            continue;
        }
        const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!area.contains(shown) || !inner.contains(shown)) {
            return QStringLiteral("the button \"%1\" (%2) at %3 leaves %4 or %5 at %6")
                .arg(button->text(), button->objectName(), rectText(shown), rectText(area), name,
                     rectText(inner));
        }
    }
    return QString();
}

// Counts the resizes of a window.
class ResizeCounter : public QObject {
public:
    explicit ResizeCounter(QWidget* window) : window_(window) { window->installEventFilter(this); }
    ~ResizeCounter() override { window_->removeEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == window_ && event->type() == QEvent::Resize) {
            ++count_;
        }
        return false;
    }

private:
    QWidget* window_;
    int count_ = 0;
};

// Waits (up to 20 s) until window has taken no resize for half a second of
// served events; "" when it settled so, else how often it was resized.
QString settled(QWidget* window) {
    const ResizeCounter resizes(window);
    const bool calm = SteadyWait::untilSteady([&] { return resizes.count(); }, 500, 20000);
    return calm ? QString()
                : QStringLiteral("%1 keeps being resized (%2 times in 20 s), now %3x%4")
                      .arg(QLatin1String(window->metaObject()->className()))
                      .arg(resizes.count())
                      .arg(window->width())
                      .arg(window->height());
}

// Opens the list of combo as a user does (a click on its arrow, which an
// editable box needs too) and answers where the list is against its box,
// both as the X server has them: "" when it lies along the box (below,
// above or over it), else where each is. The screen is kept under the
// name screen (when wanted) while the list is open.
QString listOffItsBox(QComboBox* combo, const QString& screen) {
    QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier,
                      QPoint(combo->width() - 5, combo->height() / 2));
    QWidget* list = combo->view()->window();
    if (!QTest::qWaitFor([&] { return list->isVisible(); }, 5000) ||
        !QTest::qWaitForWindowExposed(list)) {
        return QStringLiteral("the list of %1 does not open").arg(combo->objectName());
    }
    const QRect box = serverRect(combo);
    const QRect shown = serverRect(list);
    if (!screen.isEmpty()) {
        ImportFixtures::keepScreen(screen);
    }
    combo->hidePopup();
    if (!QTest::qWaitFor([&] { return !list->isVisible(); }, 5000)) {
        return QStringLiteral("the list of %1 does not close").arg(combo->objectName());
    }
    if (box.isEmpty() || shown.isEmpty()) {
        return QStringLiteral("the X server does not tell where %1 is").arg(combo->objectName());
    }
    constexpr int kSlack = 8;
    const bool along = qAbs(shown.left() - box.left()) <= kSlack &&
                       shown.top() <= box.bottom() + kSlack && shown.bottom() >= box.top() - kSlack;
    return along ? QString()
                 : QStringLiteral("the list of %1 opens at %2, its box is at %3")
                       .arg(combo->objectName(), rectText(shown), rectText(box));
}

// Every shown and enabled combo box of window opens its list at its box;
// "" when each does, else the first that does not. opened counts the
// lists opened; the screen is kept under the name screen while the first
// of them is open.
QString listsOffTheirBoxes(QWidget* window, int* opened, const QString& screen) {
    QString keep = screen;
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (!combo->isVisibleTo(window) || !combo->isEnabled() || combo->count() == 0) {
            continue;
        }
        const QString off = listOffItsBox(combo, keep);
        keep.clear();
        ++*opened;
        if (!off.isEmpty()) {
            return QStringLiteral("%1: %2").arg(QLatin1String(window->metaObject()->className()),
                                                off);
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

    // First: Options and Profile Settings must not have been shown before.
    void theListsOfComboBoxesOpenAtTheirBoxes_data();
    void theListsOfComboBoxesOpenAtTheirBoxes();
    void theEditorFitsForEverySourceShape_data();
    void theEditorFitsForEverySourceShape();
    void everyWindowShownPartlyOffTheAreaComesBack_data();
    void everyWindowShownPartlyOffTheAreaComesBack();
    void aWindowLargerThanTheAreaKeepsItsTitleBarOnIt_data();
    void aWindowLargerThanTheAreaKeepsItsTitleBarOnIt();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    VideoEditorDialog* editor() const { return m_window->findChild<VideoEditorDialog*>(); }
    QAbstractButton* button(const char* name) const {
        return m_window->findChild<QAbstractButton*>(QLatin1String(name));
    }
    // Selects row, presses Edit and waits until the editor plays; "" when
    // it did, else what went wrong.
    [[nodiscard]] QString editRow(int row);
    void closeEditor();

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    std::unique_ptr<DesktopPanel> m_panel;
    QStringList m_rows;  // the names of the task list's rows
};

void ScreenFitTest::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs an X server of a known size (CTest runs it under Xvfb)");
    }
    // As the program does when it starts.
    ScreenFit::watchApplication();
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_panel = std::make_unique<DesktopPanel>();
    QVERIFY(QDir().mkpath(path("src")));
    QVERIFY(ImportFixtures::runFfmpeg({"-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=44100:duration=20", "-c:a",
                                       "libmp3lame", path("src/tone.mp3")}));
    QVERIFY2(EditorFixtures::makeGradientClip(path("src/gradient.mp4")),
             "ffmpeg could not make the clip");
    for (const QString size : {"320x180", "180x320"}) {
        QVERIFY(ImportFixtures::runFfmpeg({"-f", "lavfi", "-i",
                                           QStringLiteral("testsrc=s=%1:r=25:d=4").arg(size),
                                           "-pix_fmt", "yuv420p", path("src/" + size + ".mp4")}));
    }
    const QString turned = QString::fromStdString(ShapeFixtures::turnedClip(90));
    const QString anamorphic = QString::fromStdString(ShapeFixtures::anamorphicClip("mp4"));
    QVERIFY(!turned.isEmpty() && !anamorphic.isEmpty());
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QStringList sources = {path("src/tone.mp3"),
                                 path("src/320x180.mp4"),
                                 path("src/gradient.mp4"),
                                 path("src/180x320.mp4"),
                                 turned,
                                 anamorphic};
    m_window->importTaskList(sources);
    QTRY_COMPARE(view()->GetTaskCount(), sources.size());
}

void ScreenFitTest::cleanup() {
    if (m_window != nullptr) {
        closeEditor();
    }
    m_boxes->clear();
}

void ScreenFitTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
    if (m_panel != nullptr) {
        VERIFY_NOTHING_WRONG(m_panel->reserve(0));
    }
    m_panel.reset();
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

void ScreenFitTest::theListsOfComboBoxesOpenAtTheirBoxes_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("Options") << "Options";
    QTest::newRow("Profile Settings") << "Profile Settings";
    for (int n = 1; n <= 3; ++n) {
        QTest::addRow("a new window of the program's frame, %d", n) << "new";
    }
}

void ScreenFitTest::theListsOfComboBoxesOpenAtTheirBoxes() {
    QFETCH(QString, window);
    VERIFY_NOTHING_WRONG(m_panel->reserve(kPanel));
    int opened = 0;
    if (window == QLatin1String("Options")) {
        QTest::mouseClick(button("optionButton"), Qt::LeftButton);
        auto* options = m_window->findChild<MyWidget*>(QStringLiteral("optionDialog"));
        QVERIFY(options != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(options));
        VERIFY_NOTHING_WRONG(settled(options));
        auto* pages = options->findChild<QListWidget*>(QStringLiteral("listWidget"));
        QVERIFY(pages != nullptr);
        // Each page of it, as a user picks them.
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentRow(page);
            VERIFY_NOTHING_WRONG(listsOffTheirBoxes(
                options, &opened, QStringLiteral("combo_list_options_page_%1").arg(page)));
        }
        options->hide();
    } else if (window == QLatin1String("Profile Settings")) {
        ImportFixtures::clickTask(view(), view()->GetTask(1));
        QTest::mouseClick(button("profileSettingsButton"), Qt::LeftButton);
        auto* settings = m_window->findChild<frmProfileSettings*>();
        QVERIFY(settings != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        VERIFY_NOTHING_WRONG(settled(settings));
        VERIFY_NOTHING_WRONG(
            listsOffTheirBoxes(settings, &opened, QStringLiteral("combo_list_profile_settings")));
        settings->hide();
    } else {
        MyWidget fresh(m_window.get());
        auto* layout = new QVBoxLayout;
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("freshCombo"));
        combo->addItems({"one", "two", "three"});
        layout->addWidget(combo);
        layout->addStretch();
        fresh.setContentLayout(layout);
        fresh.resize(400, 300);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        VERIFY_NOTHING_WRONG(settled(&fresh));
        VERIFY_NOTHING_WRONG(listsOffTheirBoxes(&fresh, &opened, QString()));
    }
    QVERIFY2(opened > 0, "no combo box was there to open");
}

void ScreenFitTest::theEditorFitsForEverySourceShape_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("panel");
    const struct {
        int row;
        const char* shape;
    } shapes[] = {{1, "wide 320x180"},
                  {2, "4:3 320x240"},
                  {3, "portrait 180x320"},
                  {4, "320x180 turned by its display matrix"},
                  {5, "anamorphic 320x240 seen at 16:9"}};
    for (const int panel : {0, kPanel}) {
        for (const auto& shape : shapes) {
            QTest::addRow("%s, panel %d", shape.shape, panel) << shape.row << panel;
        }
    }
}

void ScreenFitTest::theEditorFitsForEverySourceShape() {
    QFETCH(int, row);
    QFETCH(int, panel);
    VERIFY_NOTHING_WRONG(m_panel->reserve(panel));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    // The MP3 task's editor is dragged to the middle of the area and
    // closed there.
    VERIFY_NOTHING_WRONG(editRow(0));
    VERIFY_NOTHING_WRONG(settled(editor()));
    (void)QTest::qWaitFor([&] { return outside(editor(), area).isEmpty(); }, 5000);
    VERIFY_NOTHING_WRONG(outside(editor(), area));
    editor()->move(editor()->x(), area.top() + area.height() / 2);
    QTRY_COMPARE(editor()->frameGeometry().top(), area.top() + area.height() / 2);
    closeEditor();

    // Reopened there on the clip, it grows by its previews of the clip's
    // shape, and settles within the area.
    VERIFY_NOTHING_WRONG(editRow(row));
    VERIFY_NOTHING_WRONG(settled(editor()));
    (void)QTest::qWaitFor([&] { return outside(editor(), area).isEmpty(); }, 5000);
    VERIFY_NOTHING_WRONG(outside(editor(), area));
    QCOMPARE(editor()->GetPlayerView()->height(), editor()->GetOutputFrame()->height());
    QVERIFY2(editor()->GetPlayerView()->height() >= 90,
             qPrintable(QString::number(editor()->GetPlayerView()->height())));
    ImportFixtures::keepScreen(
        QStringLiteral("screen_fit_editor_row_%1_panel_%2").arg(row).arg(panel));
}

void ScreenFitTest::everyWindowShownPartlyOffTheAreaComesBack_data() {
    QTest::addColumn<QString>("window");  // class name; "" for a message box
    QTest::addColumn<int>("panel");
    const QStringList names = {"MyMainWindow",     "frmProfileManager", "frmProfileSettings",
                               "PropertiesDialog", "QCMultiStream",     "ConversionDialog",
                               "OptionDialog",     "AboutDialog",       "SplitDialogClass",
                               "WebViewDialog",    "message box",       "framed dialog"};
    for (const int panel : {0, kPanel}) {
        for (const QString& name : names) {
            QTest::addRow("%s, panel %d", qPrintable(name), panel) << name << panel;
        }
    }
}

void ScreenFitTest::everyWindowShownPartlyOffTheAreaComesBack() {
    QFETCH(QString, window);
    QFETCH(int, panel);
    VERIFY_NOTHING_WRONG(m_panel->reserve(panel));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (window == QLatin1String("message box")) {
        // Where the box is as the answerer sees it, in the window manager's
        // frame, before it answers.
        QMessageBox box(QMessageBox::Information, QStringLiteral("Note"),
                        QStringLiteral("A box placed off the screen."), QMessageBox::Ok,
                        m_window.get());
        QString where = QStringLiteral("the box was not seen");
        m_boxes->observe([&] {
            (void)QTest::qWaitFor([&] { return box.frameGeometry() != box.geometry(); }, 5000);
            (void)QTest::qWaitFor([&] { return outside(&box, area).isEmpty(); }, 5000);
            where = box.frameGeometry() == box.geometry() ? QStringLiteral("the box has no frame")
                                                          : outside(&box, area);
            ImportFixtures::keepScreen(QStringLiteral("screen_fit_box_panel_%1").arg(panel));
        });
        box.move(area.right() - 120, area.bottom() - 80);
        box.show();
        QTRY_COMPARE(m_boxes->seen().size(), 1);
        m_boxes->observe(nullptr);
        VERIFY_NOTHING_WRONG(where);
        return;
    }
    if (window == QLatin1String("framed dialog")) {
        // A window the window manager frames, shown for the first time: its
        // frame is known only once it is on the screen.
        QDialog dialog(m_window.get());
        dialog.setWindowTitle(QStringLiteral("Framed"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addStretch();
        layout->addWidget(new QPushButton(QStringLiteral("Close"), &dialog));
        dialog.resize(300, 200);
        dialog.move(area.right() - 120, area.bottom() - 80);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(QTest::qWaitFor([&] { return dialog.frameGeometry() != dialog.geometry(); }, 5000),
                 "the window manager drew no frame");
        (void)QTest::qWaitFor([&] { return outside(&dialog, area).isEmpty(); }, 5000);
        VERIFY_NOTHING_WRONG(outside(&dialog, area));
        // Grown while it is shown at the bottom of the area, its frame
        // known: it moves up by what it grew, its frame counted.
        dialog.move(dialog.x(), area.bottom() + 1 - dialog.frameGeometry().height());
        VERIFY_NOTHING_WRONG(settled(&dialog));
        dialog.resize(300, 300);
        VERIFY_NOTHING_WRONG(settled(&dialog));
        (void)QTest::qWaitFor([&] { return outside(&dialog, area).isEmpty(); }, 5000);
        ImportFixtures::keepScreen(QStringLiteral("screen_fit_dialog_panel_%1").arg(panel));
        VERIFY_NOTHING_WRONG(outside(&dialog, area));
        QCOMPARE(dialog.height(), 300);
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

void ScreenFitTest::aWindowLargerThanTheAreaKeepsItsTitleBarOnIt_data() {
    QTest::addColumn<bool>("framed");  // by the window manager, else its own
    QTest::addColumn<int>("panel");
    for (const int panel : {0, kPanel}) {
        QTest::addRow("framed by the window manager, panel %d", panel) << true << panel;
        QTest::addRow("drawing its own title bar, panel %d", panel) << false << panel;
    }
}

void ScreenFitTest::aWindowLargerThanTheAreaKeepsItsTitleBarOnIt() {
    QFETCH(bool, framed);
    QFETCH(int, panel);
    VERIFY_NOTHING_WRONG(m_panel->reserve(panel));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    std::unique_ptr<QDialog> window;
    if (framed) {
        window = std::make_unique<QDialog>(m_window.get());
    } else {
        window = std::make_unique<MyWidget>(m_window.get());
    }
    window->setWindowTitle(QStringLiteral("Larger than the screen"));
    window->resize(400, 300);
    window->move(area.right() - 500, area.bottom() - 400);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (framed) {
        QVERIFY2(
            QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 5000),
            "the window manager drew no frame");
    }
    VERIFY_NOTHING_WRONG(settled(window.get()));
    // It grows, while shown, to more than the area holds.
    window->setMinimumSize(area.size() + QSize(200, 150));
    VERIFY_NOTHING_WRONG(settled(window.get()));
    const auto titleBarOff = [&]() -> QString {
        const QPoint corner = window->frameGeometry().topLeft();
        return corner == area.topLeft()
                   ? QString()
                   : QStringLiteral(
                         "the window's top left corner is at %1,%2, not at the "
                         "area's %3,%4")
                         .arg(corner.x())
                         .arg(corner.y())
                         .arg(area.left())
                         .arg(area.top());
    };
    (void)QTest::qWaitFor([&] { return titleBarOff().isEmpty(); }, 5000);
    ImportFixtures::keepScreen(
        QStringLiteral("screen_fit_large_%1_panel_%2").arg(framed ? "framed" : "own").arg(panel));
    VERIFY_NOTHING_WRONG(titleBarOff());
    QCOMPARE(window->size(), window->minimumSize());
}

IMPORT_TEST(ScreenFitTest)
#include "ScreenFitTest.moc"
