// Shows the main window in the default skin and captures the screen at the
// moments a scene names (ImageMagick's "import -window root"):
//   main_window_show <screens folder> <scene>
// Scenes:
//   failures  a batch of three clips, one source truncated after it was
//             added and one output folder made read-only: the conversion
//             window at its end, and with a failed row's tool tip
//   self      "Save to the same folder as the source" with the Overwrite
//             rule: the refusal
//   notice    the Overwrite rule's notice for an output of another name
//   maximised the window maximised with tasks, the chooser after a search
//             was cleared, the subtitle box after Chinese and back
// Meant for an X server (scripts/xserver-run.sh); it is a look at the window, not a test.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <cstdio>
#include <functional>
#include <memory>

#include "BenchKit.h"
#include "ConversionDialog.h"
#include "LineEditEx.h"
#include "OptionDialog.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "WindowHarness.h"
#include "mymainwindow.h"
#include "profileListFrame.h"
#include "profilePopFrame.h"

namespace {

QString g_screens;

void capture(const QString& name) {
    QApplication::processEvents();
    const QString file = g_screens + "/" + name + ".png";
    const int result = QProcess::execute("import", {"-window", "root", file});
    std::printf("%s %s\n", result == 0 ? "captured" : "could not capture", qPrintable(file));
    std::fflush(stdout);
}

// Captures every message box once, as name_<n>, before the box closer
// answers it.
void captureBoxes(const QString& name) {
    static int count = 0;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [name] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible() && !box->property("shot").toBool()) {
                box->setProperty("shot", true);
                capture(name + QStringLiteral("_box%1").arg(++count));
            }
        }
    });
    timer->start(150);
}

void waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

void pause(int ms) {
    waitFor([] { return false; }, ms);
}

QString makeClip(const QString& path, int seconds) {
    return BenchKit::makeSource(path.toStdString(), 320, 240, 25, seconds) ? path : QString();
}

void setOutputFolder(MyMainWindow& window, const QString& folder) {
    auto* output = window.findChild<QComboBox*>(QStringLiteral("outputComboBox"));
    int index = output->findText(folder);
    if (index < 0) {
        output->insertItem(0, folder);
        index = 0;
    }
    output->setCurrentIndex(index);
}

ConversionDialog* dialogOf(MyMainWindow& window) {
    return window.findChild<ConversionDialog*>();
}

void convertAndWait(MyMainWindow& window) {
    window.on_converterButton_clicked();
    waitFor([&] { return dialogOf(window)->isVisible(); }, 30000);
    waitFor(
        [&] {
            return dialogOf(window)->findChild<QAbstractButton*>("startButton")->text() ==
                   ConversionDialog::tr("Completed", "已完成");
        },
        120000);
    pause(500);
}

void failures(MyMainWindow& window, const QString& work) {
    const QString good = makeClip(work + "/src/Holiday at the sea.mp4", 4);
    const QString cut = makeClip(work + "/src/Birthday party.mp4", 6);
    const QString third = makeClip(work + "/src/Interview.mp4", 3);
    window.importTaskList({good, cut, third});
    // The second source loses its second half once it is in the list.
    QFile::resize(cut, QFileInfo(cut).size() / 2);
    setOutputFolder(window, work + "/out");
    QDir().mkpath(work + "/out");
    convertAndWait(window);
    capture("conversion_failures");
    auto* view = dialogOf(window)->findChild<QTreeView*>("conversionTreeView");
    const QRect row = view->visualRect(view->model()->index(1, 3));
    QToolTip::showText(view->viewport()->mapToGlobal(row.center()),
                       view->model()->data(view->model()->index(1, 3), Qt::ToolTipRole).toString(),
                       view);
    pause(700);
    capture("conversion_failures_tooltip");
}

void self(MyMainWindow& window, const QString& work) {
    const QString clip = makeClip(work + "/src/clip.mp4", 2);
    window.importTaskList({clip});
    std::printf("tasks: %d (%s)\n",
                window.findChild<TaskItemTreeView*>("TaskTreeView")->GetTaskCount(),
                qPrintable(clip));
    setOutputFolder(window, sameAsSourceText());
    window.findChild<OptionDialog*>()->setNameFileMode(OptionDialog::NAME_OVERWRITE);
    captureBoxes("self");
    window.on_converterButton_clicked();
    pause(4000);
}

void notice(MyMainWindow& window, const QString& work) {
    const QString clip = makeClip(work + "/src/source.mp4", 2);
    QDir().mkpath(work + "/out");
    QFile taken(work + "/out/renamed.mp4");
    taken.open(QIODevice::WriteOnly);
    taken.write("old");
    taken.close();
    window.importTaskList({clip});
    window.findChild<TaskItemTreeView*>("TaskTreeView")->GetTask(0)->SetTaskDstName("renamed");
    setOutputFolder(window, work + "/out");
    window.findChild<OptionDialog*>()->setNameFileMode(OptionDialog::NAME_OVERWRITE);
    captureBoxes("notice");
    window.on_converterButton_clicked();
    pause(4000);
    window.findChild<OptionDialog*>()->setNameFileMode(OptionDialog::NAME_RENAME);
}

void maximised(MyMainWindow& window, const QString& work) {
    const QString a = makeClip(work + "/src/A long name of a holiday film.mp4", 2);
    const QString b = makeClip(work + "/src/b.mp4", 3);
    window.importTaskList({a, b});
    window.findChild<TaskItemTreeView*>("TaskTreeView")->SelectRow(0);
    window.shouldSelectItem();
    // Xvfb has no window manager to maximise a window: it is given the
    // whole screen as maximising would.
    window.showMaximized();
    window.setGeometry(QApplication::primaryScreen()->availableGeometry());
    pause(1500);
    capture("maximised");

    QAction chinese;
    chinese.setData(QStringLiteral("zh_CN"));
    QAction english;
    english.setData(QStringLiteral("en_US"));
    window.switchLanguage(&chinese);
    pause(500);
    capture("language_chinese");
    window.switchLanguage(&english);
    pause(500);
    capture("language_back_to_english");

    window.showNormal();
    pause(500);
    // The chooser moves into its pop-up window when it pops up.
    auto* chooser = window.findChild<ProfileListFrame*>();
    auto* pop = window.findChild<ProfilePopFrame*>();
    pop->findChild<QAbstractButton*>("btnPopup")->click();
    pause(800);
    auto* search = chooser->findChild<LineEditEx*>("edtSearch");
    search->setText("mp4");
    pause(500);
    capture("chooser_search");
    search->clear();
    pause(500);
    capture("chooser_search_cleared");
    // A click on another category.
    auto* categories = chooser->findChild<QAbstractItemView*>("catlistview");
    const QRect third = categories->visualRect(categories->model()->index(2, 0));
    QTest::mouseClick(categories->viewport(), Qt::LeftButton, {}, third.center());
    pause(500);
    capture("chooser_category_clicked");
}

}  // namespace

int main(int argc, char** argv) {
    const int sandboxed = WindowHarness::reenterInSandbox(argv, "TARVO_SHOW_HOME", "window_show");
    if (sandboxed >= 0) {
        return sandboxed;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: main_window_show <screens folder> <scene>\n");
        return 2;
    }
    WindowHarness::prepareEnvironment();
    qputenv("TARVO_TEST_CLOSE_MESSAGE_BOXES_MS", "2500");
    QApplication app(argc, argv);
    if (!WindowHarness::setUpProgram()) {
        return 1;
    }
    g_screens = QString::fromLocal8Bit(argv[1]);
    const QString scene = QString::fromLocal8Bit(argv[2]);
    const QString work = QDir::tempPath() + "/show";
    QDir().mkpath(work + "/src");
    MyMainWindow window(nullptr, nullptr);
    window.show();
    pause(1000);
    if (scene == "failures") {
        failures(window, work);
    } else if (scene == "self") {
        self(window, work);
    } else if (scene == "notice") {
        notice(window, work);
    } else if (scene == "maximised") {
        maximised(window, work);
    } else {
        std::fprintf(stderr, "no scene %s\n", qPrintable(scene));
        return 2;
    }
    return 0;
}
