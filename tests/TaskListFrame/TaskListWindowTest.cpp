// A window holding the task list of five imported fixture files, drawn with
// the default skin: every task shows its kind icon, its name and duration,
// and a check box drawn from the skin's pictures.
//
// With TASKLIST_WINDOW_HOLD_MS set, the window stays up that long (for a
// screenshot on a real display).
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QHeaderView>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QtTest>

#include "AVBased/avmanager.h"
#include "CSkinManager.h"
#include "MediaFixtures.h"
#include "TaskItemModel.h"
#include "TaskItemTreeView.h"
#include "TaskListTestRegistry.h"
#include "VideoItem.h"
#include "mymainwindow_tasks.h"

namespace {

// Pixels of rect in image within a small distance of color.
int pixelsLike(const QImage& image, const QRect& rect, QColor color) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) +
                    qAbs(c.blue() - color.blue()) <
                24) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

class TaskListWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const QString bin = qEnvironmentVariable("TARVO_BIN_DIR");
        QVERIFY2(!bin.isEmpty(), "TARVO_BIN_DIR names the build's program folder");
        CSkinManager* skins = CSkinManager::instance();
        skins->SetSkinsPath(bin + "/skin");
        skins->SetSkin("skin_default");
        m_sheet = skins->GetStyleSheet("skin.css");
        QVERIFY2(m_sheet.contains("IconNameList"), "the skin's sheet sets the kind icons");
    }

    void cleanupTestCase() { qApp->setStyleSheet(QString()); }

    void fiveImportedFiles() {
#ifndef TASKLIST_HAVE_STELVOR
        QSKIP("the AV manager library is not part of this build");
#else
        AVBased::IAVManager* manager = MediaFixtures::avManager();
        QVERIFY(manager != nullptr);
        const QStringList files = MediaFixtures::files();
        QCOMPARE(files.size(), 5);
        qApp->setStyleSheet(m_sheet);

        QWidget window;
        window.setWindowTitle("Task list");
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(8, 8, 8, 8);
        auto* view = new TaskItemTreeView(&window);
        layout->addWidget(view);
        window.resize(760, 260);
        MyMainWindowTasks tasks;
        tasks.SetTaskTreeView(view);
        for (const QString& path : files) {
            const QFileInfo info(path);
            AVBased::IAVImporter* importer =
                manager->CreateImporterByFile(path.toUtf8().constData());
            QVERIFY2(importer != nullptr, qPrintable(path));
            view->AddTask(tasks.NewVideoTask(importer, path, info.fileName(),
                                             info.completeBaseName(), 0, 0, false));
        }
        view->header()->resizeSection(1, 200);
        view->header()->resizeSection(2, 110);
        view->header()->resizeSection(3, 120);
        view->model()->setData(view->model()->index(4, 0), Qt::Unchecked, Qt::CheckStateRole);
        view->SelectRow(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Icons by kind from the skin: media files the video icon, the WAV
        // file the audio icon.
        const QList<QIcon> icons = view->GetIcons();
        QCOMPARE(icons.size(), 15);
        QVERIFY(!icons.at(2).isNull() && !icons.at(3).isNull());
        for (int row = 0; row < 5; ++row) {
            QVERIFY(!view->GetTask(row)->GetIcon().isNull());
        }
        QCOMPARE(view->GetTask(4)->GetKind(), 3);
        QCOMPARE(view->GetTask(4)->GetIcon().cacheKey(), icons.at(3).cacheKey());
        QCOMPARE(view->GetTask(0)->GetIcon().cacheKey(), icons.at(2).cacheKey());
        QVERIFY(!view->header()->isHidden());
        QVERIFY(view->GetCheckAllBox()->isVisible());
        QVERIFY(!view->GetCheckAllBox()->isChecked());

        // The check boxes are the skin's pictures: its blue for a checked
        // task, none of it where the task is unchecked (and not hovered: the
        // pointer is parked on the window's margin).
        QCursor::setPos(window.mapToGlobal(QPoint(1, 1)));
        QTest::qWait(50);
        const QImage shot = view->viewport()->grab().toImage();
        const QColor skinBlue(0x2f, 0x7f, 0xc8);
        const QRect checked = view->visualRect(view->model()->index(0, 0));
        const QRect unchecked = view->visualRect(view->model()->index(4, 0));
        const QRect checkArea(checked.left(), checked.top(), 20, checked.height());
        const QRect uncheckArea(unchecked.left(), unchecked.top(), 20, unchecked.height());
        QVERIFY(pixelsLike(shot, checkArea, skinBlue) > 60);
        QCOMPARE(pixelsLike(shot, uncheckArea, skinBlue), 0);
        QVERIFY(pixelsLike(shot, uncheckArea, QColor(0x8a, 0x9a, 0xab)) > 20);

        const int hold = qEnvironmentVariableIntValue("TASKLIST_WINDOW_HOLD_MS");
        if (hold > 0) {
            QTest::qWait(hold);
        }
        view->RemoveAllTasks();
        qApp->setStyleSheet(QString());
#endif
    }

private:
    QString m_sheet;
};

TASKLIST_TEST(TaskListWindowTest)
#include "TaskListWindowTest.moc"
