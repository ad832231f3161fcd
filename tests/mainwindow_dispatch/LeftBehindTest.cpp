// What the program must leave in place is told to the user, not only named
// in its log. Run under the file system shim (an entry of its own, the shim
// preloaded): the output folder answers as FAT or exFAT do, keeping no mark
// that tells a file from a later one that took its inode. A conversion run
// that was killed left its unfinished output there; the next conversion into
// that folder leaves it in place (nothing proves it is still that run's),
// and the conversion window says so, naming it, once, that it is hidden,
// "it" for one file, its task list keeping its room. So it does, on a
// folder that keeps marks, for the unfinished outputs of a run killed the
// instant it made each, before it noted what it made. What the start's sweep
// leaves is told as the program starts, over the main window, not only
// after a batch. And the finished part of a series split by size whose
// run was killed as its parts took their names is told with the parts not
// at their names.
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "AbandonedEntries.h"
#include "ChildProcess.h"
#include "ConversionDialog.h"
#include "NotedMaking.h"
#include "ConversionWait.h"
#include "DesktopPanel.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

namespace {

// Whether the start's sweep of a window made since reset() has made its
// later pass (it tells so in the program's debug output).
class SecondPassSeen {
public:
    SecondPassSeen() { previous_ = qInstallMessageHandler(&SecondPassSeen::handle); }
    ~SecondPassSeen() { qInstallMessageHandler(previous_); }
    SecondPassSeen(const SecondPassSeen&) = delete;
    SecondPassSeen& operator=(const SecondPassSeen&) = delete;
    void reset() { seen_ = false; }
    bool seen() const { return seen_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.startsWith(QLatin1String("StaleOutputSweep: second pass"))) {
            seen_ = true;
        }
        if (previous_ != nullptr) {
            previous_(type, context, text);
        }
    }
    static inline std::atomic<bool> seen_{false};
    static inline QtMessageHandler previous_ = nullptr;
};

// What text tells of the hidden files paths: "" when it names each, says
// it is hidden and speaks of one file or of more as there are; else what
// is wrong.
QString toldOfHiddenFiles(const QString& text, const QStringList& paths) {
    for (const QString& path : paths) {
        if (!text.contains(QStringLiteral("\"%1\" (hidden").arg(path))) {
            return QStringLiteral("it does not say that \"%1\" is hidden: %2").arg(path, text);
        }
    }
    const bool one = paths.size() == 1;
    if (one &&
        (text.contains(QLatin1String(" them")) || !text.contains(QLatin1String("left it")))) {
        return QStringLiteral("it does not speak of one file: %1").arg(text);
    }
    if (!one && !text.contains(QLatin1String("left them"))) {
        return QStringLiteral("it does not speak of %1 files: %2").arg(paths.size()).arg(text);
    }
    return QString();
}

// Where the widgets of window named, top to bottom, lie over one another or
// out of the window, or the first of them (a list) has less than its
// minimum height to show: "" when each lies whole below the last.
QString overlaid(QWidget* window, const QStringList& names) {
    const QRect inside = window->rect();
    QRect above;
    QString aboveName;
    for (const QString& name : names) {
        const auto* widget = window->findChild<QWidget*>(name);
        if (widget == nullptr) {
            return QStringLiteral("no %1").arg(name);
        }
        const QRect at(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (!inside.contains(at)) {
            return QStringLiteral("%1 at %2 leaves the window's %3")
                .arg(name, rectText(at), rectText(inside));
        }
        if (!above.isNull() && at.top() <= above.bottom()) {
            return QStringLiteral("%1 at %2 lies over %3 at %4, which it leaves %5 px to show")
                .arg(name, rectText(at), aboveName, rectText(above))
                .arg(at.top() - above.top());
        }
        if (above.isNull() && widget->height() < widget->minimumHeight()) {
            return QStringLiteral("%1 is squeezed to %2 px, below its %3")
                .arg(name)
                .arg(widget->height())
                .arg(widget->minimumHeight());
        }
        above = at;
        aboveName = name;
    }
    return QString();
}

}  // namespace

class LeftBehindTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void whatIsLeftWhereNoMarkExistsIsShownInTheConversionWindow();
    void whatARunKilledAsItMadeItLeftIsShownInTheConversionWindow();
    void theFinishedPartOfAKilledSeriesIsShownInTheConversionWindow();
    // Last: it starts the window anew.
    void whatTheStartsSweepLeftIsToldAsTheProgramStarts_data();
    void whatTheStartsSweepLeftIsToldAsTheProgramStarts();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    ConversionDialog* conversion() const { return m_window->findChild<ConversionDialog*>(); }
    // Converts the tasks of the list into folder to the end of the batch,
    // leaving the conversion window open; "" when it completed.
    QString convertInto(const QString& folder);
    // Converts a clip into out, where partials were left by a killed run:
    // they stay, and the conversion window names them, once, as toldRight
    // finds right (by default: as unfinished outputs, hidden, one or more).
    void convertedBesideALeftOutput(
        const QString& out, const QStringList& partials, const QString& screen,
        std::function<QString(const QString& text)> toldRight = nullptr);

    // A main window made and shown, as the program starts.
    void startWindow();

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
    std::unique_ptr<SecondPassSeen> m_secondPass;
    std::unique_ptr<DesktopPanel> m_panel;
};

IMPORT_TEST(LeftBehindTest)

void LeftBehindTest::initTestCase() {
    if (!qEnvironmentVariable("LD_PRELOAD").contains(QStringLiteral(FS_SHIM_PRELOAD))) {
        QSKIP("runs under the file system shim only (its own CTest entry preloads it)");
    }
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    m_secondPass = std::make_unique<SecondPassSeen>();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Looked at on an X server with a window manager: as on a desktop,
        // with a panel.
        m_panel = std::make_unique<DesktopPanel>();
        VERIFY_NOTHING_WRONG(m_panel->reserve(30));
    }
    startWindow();
    // What the conversions below leave must be theirs to tell: the start's
    // sweep, which looks once more a little after the start, is done first.
    QVERIFY2(QTest::qWaitFor([this] { return m_secondPass->seen(); }, 60000),
             "the start's sweep made no later pass");
}

void LeftBehindTest::startWindow() {
    m_window.reset();
    m_secondPass->reset();
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void LeftBehindTest::cleanupTestCase() {
    m_window.reset();
    m_secondPass.reset();
    m_boxes.reset();
    m_panel.reset();
    m_folder.reset();
    qunsetenv("FS_SHIM_NO_MARKS");
}

QString LeftBehindTest::convertInto(const QString& folder) {
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), folder);
    m_window->on_converterButton_clicked();
    QString wrong = ConversionWait::untilShown(conversion(), 30000);
    return wrong.isEmpty() ? ConversionWait::untilCompleted(conversion(), 120000) : wrong;
}

void LeftBehindTest::convertedBesideALeftOutput(
    const QString& out, const QStringList& partials, const QString& screen,
    std::function<QString(const QString& text)> toldRight) {
    if (!toldRight) {
        toldRight = [&partials](const QString& text) { return toldOfHiddenFiles(text, partials); };
    }
    QVERIFY(DispatchFixtures::copyClip(1, path("src/clip.mp4")));
    m_window->importTaskList({path("src/clip.mp4")});
    QCOMPARE(m_window->findChild<TaskItemTreeView*>()->GetTaskCount(), 1);

    VERIFY_NOTHING_WRONG(convertInto(out));
    for (const QString& partial : partials) {
        QVERIFY2(QFileInfo::exists(partial), "the killed run's unfinished output was removed");
    }
    const auto* told = conversion()->findChild<QLabel*>(QStringLiteral("leftBehindLabel"));
    QVERIFY(told != nullptr);
    QVERIFY2(told->isVisible(), "the conversion window does not say what was left");
    // Whole, in words for hidden files, one or more, the list of tasks
    // keeping its room beside it, nothing of the window laid over another
    // (once the window's layout has taken the line).
    const auto wrong = [&] {
        QStringList wrong;
        wrong << toldRight(told->text());
        if (told->height() < told->heightForWidth(told->width())) {
            wrong << QStringLiteral("the line is cut to %1 px of the %2 its text needs")
                         .arg(told->height())
                         .arg(told->heightForWidth(told->width()));
        }
        wrong << overlaid(conversion(), {"conversionTreeView", "progressBar", "leftBehindLabel",
                                         "cbShutDown", "startButton"});
        wrong.removeAll(QString());
        return wrong.join(QStringLiteral("; "));
    };
    (void)QTest::qWaitFor([&] { return wrong().isEmpty(); }, 5000);
    ImportFixtures::keepScreen(screen);
    VERIFY_NOTHING_WRONG(wrong());
    conversion()->on_startButton_clicked();
    QTRY_VERIFY(!conversion()->isVisible());

    // Told once: the next batch into the folder shows nothing left.
    VERIFY_NOTHING_WRONG(convertInto(out));
    QVERIFY2(told->isHidden(), qPrintable(told->text()));
    conversion()->on_startButton_clicked();
    QTRY_VERIFY(!conversion()->isVisible());
    m_window->on_clearButton_clicked();
}

void LeftBehindTest::whatIsLeftWhereNoMarkExistsIsShownInTheConversionWindow() {
    const QString out = path("fat");
    QVERIFY(QDir().mkpath(out));
    qputenv("FS_SHIM_NO_MARKS", QFile::encodeName(out));
    const QString partial = out + QStringLiteral("/.clip.mp4.Ab12Cd.part");
    QVERIFY(DispatchFixtures::leftByAKilledRun({partial}));
    convertedBesideALeftOutput(out, {partial}, QStringLiteral("conversion_left_behind"));
}

void LeftBehindTest::whatARunKilledAsItMadeItLeftIsShownInTheConversionWindow() {
    const QString out = path("marked");
    QVERIFY(QDir().mkpath(out));
    // Several at once, with the long names they may have.
    QStringList partials;
    for (const char* name : {"clip", "A holiday by the sea, filmed on the phone", "tone"}) {
        partials.append(out + QStringLiteral("/.%1.mp4.Ef34Gh.part").arg(name));
    }
    QVERIFY(DispatchFixtures::leftByAKilledRun(partials, true));
    convertedBesideALeftOutput(out, partials, QStringLiteral("conversion_left_as_made"));
}

void LeftBehindTest::whatTheStartsSweepLeftIsToldAsTheProgramStarts_data() {
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one file") << QStringList{".clip.mp4.Ij56Kl.part"};
    QTest::newRow("two files") << QStringList{".clip.mp4.Mn78Op.part", ".tone.mp3.Qr90St.part"};
}

void LeftBehindTest::whatTheStartsSweepLeftIsToldAsTheProgramStarts() {
    QFETCH(QStringList, names);
    const QString out = path(QStringLiteral("fat-start-%1").arg(names.size()));
    QVERIFY(QDir().mkpath(out));
    qputenv("FS_SHIM_NO_MARKS", QFile::encodeName(out));
    QStringList partials;
    for (const QString& name : names) {
        partials.append(out + QLatin1Char('/') + name);
    }
    QVERIFY(DispatchFixtures::leftByAKilledRun(partials));
    m_boxes->clear();
    m_boxes->observe([count = names.size()] {
        ImportFixtures::keepScreen(QStringLiteral("left_behind_at_start_%1").arg(count));
    });

    // The program starts again: before any batch, the user is told.
    startWindow();
    const auto told = [this, &partials] {
        for (const BoxAnswerer::Seen& box : m_boxes->seen()) {
            if (std::all_of(partials.begin(), partials.end(), [&box](const QString& partial) {
                    return box.text.contains(partial);
                })) {
                return box.text;
            }
        }
        return QString();
    };
    QVERIFY2(QTest::qWaitFor([&] { return !told().isEmpty(); }, 30000),
             qPrintable(QStringLiteral("nothing over the main window names %1 (boxes seen: %2)")
                            .arg(partials.join(QStringLiteral(", ")), m_boxes->texts())));
    for (const QString& partial : partials) {
        QVERIFY2(QFileInfo::exists(partial), "the killed run's unfinished output was removed");
    }
    m_boxes->observe(nullptr);
    VERIFY_NOTHING_WRONG(toldOfHiddenFiles(told(), partials));
    qunsetenv("FS_SHIM_NO_MARKS");
}

void LeftBehindTest::theFinishedPartOfAKilledSeriesIsShownInTheConversionWindow() {
    const QString out = path(QStringLiteral("series"));
    QVERIFY(QDir().mkpath(out));
    const QString kept = out + QStringLiteral("/.movie_Part2.mp4.Ij56Kl.part");
    const QString missing = out + QStringLiteral("/movie_Part2.mp4");
    // Two finished parts noted as a series, the first renamed to its name,
    // then the kill: as a commit killed between its parts' renames.
    TestSupport::ChildProcess child([&] {
        std::vector<TarvoBased::SeriesPart> parts;
        for (int n = 1; n <= 2; ++n) {
            const std::string part = QFile::encodeName(out).toStdString() + "/.movie_Part" +
                                     std::to_string(n) + ".mp4.Ij56Kl.part";
            const TarvoBased::NotedWork made = TarvoBased::makeNoted(
                TarvoBased::Making::File, "output", 0644, [&part](int) { return part; });
            if (made.fd < 0 || !made.noted || ::write(made.fd, "finished", 8) != 8) {
                return 1;
            }
            parts.push_back({made.fd, QFile::encodeName(out).toStdString() + "/movie_Part" +
                                          std::to_string(n) + ".mp4"});
        }
        if (!TarvoBased::noteSeries(QFile::encodeName(out).toStdString() + "/movie.mp4", parts) ||
            ::rename((QFile::encodeName(out).toStdString() + "/.movie_Part1.mp4.Ij56Kl.part").c_str(),
                     parts.front().name.c_str()) != 0) {
            return 1;
        }
        ::raise(SIGKILL);
        return 2;
    });
    QVERIFY(child.wait(60000) && child.killedBy(SIGKILL));
    convertedBesideALeftOutput(
        out, {kept}, QStringLiteral("conversion_left_series_part"), [&](const QString& text) {
            for (const QString& shown : {QStringLiteral("\"%1\" (hidden").arg(kept),
                                         QStringLiteral("\"%1\"").arg(missing)}) {
                if (!text.contains(shown)) {
                    return QStringLiteral("it does not name %1: %2").arg(shown, text);
                }
            }
            return QString();
        });
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/movie_Part1.mp4")));
}

#include "LeftBehindTest.moc"
