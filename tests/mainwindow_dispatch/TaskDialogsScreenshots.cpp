// Pictures of the split, multi-stream and properties dialogs filled with a
// real task (a clip with two sound tracks and a subtitle track), of the
// automatic-split question and of the About window, for a person to look
// at. Runs only when TARVO_SCREENSHOTS names a folder to
// write into (under an X server, e.g. scripts/xserver-run.sh); TARVO_SCREENSHOTS_LANGUAGE
// = zh_CN switches the window to Chinese first. Otherwise it is skipped.
#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "AboutDialog.h"
#include "AutoSplitBox.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "PropertiesDialog.h"
#include "QCMultiStream.h"
#include "SplitDialogClass.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"
#include "usersettings.h"

class TaskDialogsScreenshots : public QObject {
    Q_OBJECT
private slots:
    void takePictures();

private:
    void save(QWidget* window, const QString& name);
    void cancel(QWidget* window);

    QString m_folder;
    QString m_language;
};

void TaskDialogsScreenshots::save(QWidget* window, const QString& name) {
    QTest::qWait(400);
    const QPixmap picture = QGuiApplication::platformName() == QStringLiteral("xcb")
                                ? window->screen()->grabWindow(0, window->x(), window->y(),
                                                               window->width(), window->height())
                                : window->grab();
    QVERIFY(picture.save(QStringLiteral("%1/%2_%3.png").arg(m_folder, name, m_language)));
}

void TaskDialogsScreenshots::cancel(QWidget* window) {
    window->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Cancel)
        ->click();
}

void TaskDialogsScreenshots::takePictures() {
    m_folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (m_folder.isEmpty()) {
        QSKIP("TARVO_SCREENSHOTS names no folder");
    }
    m_language = qEnvironmentVariable("TARVO_SCREENSHOTS_LANGUAGE", QStringLiteral("en_US"));
    TestSupport::TempDir media;
    const QString clip = QString::fromStdString(media.path()) + QStringLiteral("/Holiday.mkv");
    QVERIFY(DispatchFixtures::copyTracksClip(clip));
    BoxAnswerer boxes;
    auto window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->data().toString() == m_language) {
            window->switchLanguage(action);
        }
    }
    window->importTaskList({clip});
    auto* view = window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    QCOMPARE(view->GetTaskCount(), 1);
    view->SelectRow(0);
    window->shouldSelectItem();
    save(window.get(), QStringLiteral("main"));

    auto* split = window->findChild<SplitDialogClass*>();
    window->findChild<QAbstractButton*>(QStringLiteral("splitButton"))->click();
    QVERIFY(split->isVisible());
    split->findChild<QCheckBox*>(QStringLiteral("splitCheckBox"))->click();
    split->findChild<QRadioButton*>(QStringLiteral("radioButtonnumber"))->click();
    split->findChild<QSpinBox*>(QStringLiteral("numberSpinBox"))->setValue(3);
    save(split, QStringLiteral("split"));
    cancel(split);

    QVERIFY(DispatchFixtures::useProfile(*window, 10001901));
    auto* streams = window->findChild<QCMultiStream*>();
    window->findChild<QAbstractButton*>(QStringLiteral("profileSettingsButton"))->click();
    QVERIFY(streams->isVisible());
    save(streams, QStringLiteral("multistream_video"));
    streams->findChild<QToolButton*>(QStringLiteral("btnAudioTruck"))->click();
    save(streams, QStringLiteral("multistream_audio"));
    streams->findChild<QToolButton*>(QStringLiteral("btnSubtitleTruck"))->click();
    save(streams, QStringLiteral("multistream_subtitle"));
    cancel(streams);

    auto* properties = window->findChild<PropertiesDialog*>();
    window->findChild<QAbstractButton*>(QStringLiteral("propertiesButton"))->click();
    QVERIFY(properties->isVisible());
    save(properties, QStringLiteral("properties"));
    cancel(properties);

    // The automatic-split question as Convert asks it, pictured and
    // cancelled.
    openUserSettings()->remove(QStringLiteral("CustomBox"));
    bool asked = false;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<AutoSplitBox*>(widget);
            if (box != nullptr && box->isVisible() && !asked) {
                asked = true;
                save(box, QStringLiteral("autosplit"));
                cancel(box);
            }
        }
    });
    answerer.start(50);
    window->showAutoSplitQuestion();
    answerer.stop();
    QVERIFY(asked);

    auto* about = window->findChild<AboutDialog*>();
    window->on_aboutAction_triggered();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    save(about, QStringLiteral("about"));
    about->hide();
    // The window keeps its profile for the next start of this run.
    QVERIFY(DispatchFixtures::useProfile(*window, 10001001));
}

IMPORT_TEST(TaskDialogsScreenshots)
#include "TaskDialogsScreenshots.moc"
