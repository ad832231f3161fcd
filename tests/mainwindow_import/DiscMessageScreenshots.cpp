// Pictures of what the main window tells about discs, for a person to look
// at: the box of a DVD whose VIDEO_TS.IFO cannot be read, the box of a
// Blu-ray image cut short, and the sound tracks of a Blu-ray and a DVD title
// in the audio box. Runs only when TARVO_SCREENSHOTS names a
// folder to write into (under an X server, e.g. scripts/xserver-run.sh); otherwise it is
// skipped.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "BlurayFixtures.h"
#include "DiscFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

class DiscMessageScreenshots : public QObject {
    Q_OBJECT
private slots:
    void takePictures();

private:
    QPixmap picture(QWidget* window) const;
    void save(const QPixmap& picture, const QString& name);
    // Imports path and saves the first box it shows as name.
    void importAndSave(MyMainWindow& window, BoxAnswerer& boxes, const QString& path,
                       const QString& name);

    QString m_folder;
};

QPixmap DiscMessageScreenshots::picture(QWidget* window) const {
    return QGuiApplication::platformName() == QStringLiteral("xcb")
               ? window->screen()->grabWindow(0, window->x(), window->y(), window->width(),
                                              window->height())
               : window->grab();
}

void DiscMessageScreenshots::save(const QPixmap& picture, const QString& name) {
    QVERIFY(picture.save(QStringLiteral("%1/%2.png").arg(m_folder, name)));
}

void DiscMessageScreenshots::importAndSave(MyMainWindow& window, BoxAnswerer& boxes,
                                           const QString& path, const QString& name) {
    bool saved = false;
    boxes.observe([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box != nullptr && box->isVisible() && !saved) {
                QTest::qWait(300);
                save(picture(box), name);
                saved = true;
            }
        }
    });
    window.importBDDVDTask(path);
    boxes.observe({});
    QVERIFY2(saved, qPrintable(name));
}

void DiscMessageScreenshots::takePictures() {
    m_folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
    if (m_folder.isEmpty()) {
        QSKIP("TARVO_SCREENSHOTS names no folder");
    }
    TestSupport::TempDir media;
    const QString damaged = QString::fromStdString(media.file("Holiday DVD"));
    QVERIFY(DiscFixtures::copyDvdFolder(damaged.toStdString()));
    for (const char* file : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
        QVERIFY(DiscFixtures::truncateFile(
            (damaged + QStringLiteral("/VIDEO_TS/") + file).toStdString(), 300));
    }
    BoxAnswerer boxes;
    auto window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    importAndSave(*window, boxes, damaged, QStringLiteral("disc_not_loaded"));
    importAndSave(*window, boxes,
                  QString::fromStdString(
                      BlurayFixtures::cutImage(BlurayFixtures::kImageCutInFileSystem)),
                  QStringLiteral("disc_image_cut_short"));
    window->on_clearButton_clicked();

    // The audio box of a Blu-ray title and of a DVD title, open.
    window->importBDDVDTask(QString::fromStdString(BlurayFixtures::discFolder()));
    window->importBDDVDTask(QString::fromStdString(DiscFixtures::dvdFolder()));
    auto* view = window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    auto* audio = window->findChild<QComboBox*>(QStringLiteral("audioComboBox"));
    QCOMPARE(view->GetTaskCount(), 2);
    QList<QPixmap> pictures;
    for (int disc = 0; disc < 2; ++disc) {
        view->SelectTask(view->GetTask(disc)->Child(0));
        QCoreApplication::processEvents();  // the bar laid out for the new entries
        audio->showPopup();
        QTest::qWait(400);
        QPixmap shot = picture(window.get());
        // Off an X server the open list is a window of its own: drawn in.
        QWidget* popup = audio->view()->window();
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QPainter painter(&shot);
            painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))),
                               popup->grab());
        }
        audio->hidePopup();
        pictures.append(shot);
    }
    save(pictures.at(0), QStringLiteral("disc_sound_tracks_bluray"));
    save(pictures.at(1), QStringLiteral("disc_sound_tracks_dvd"));
}

IMPORT_TEST(DiscMessageScreenshots)
#include "DiscMessageScreenshots.moc"
