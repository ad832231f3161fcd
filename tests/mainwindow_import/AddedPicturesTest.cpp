// A picture is no video, whichever way it comes in: chosen with the add
// button's file dialog together with videos or alone, the import's message
// names it with why, and the videos beside it become tasks. The dialog is
// answered as a user answers it: once its listing shows the folder, the
// names are typed into its file name box.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

using ImportFixtures::Media;

namespace {

// Whether the dialog's listing shows a row named name.
bool listed(QFileDialog* dialog, const QString& name) {
    auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (list == nullptr || list->model() == nullptr) {
        return false;
    }
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        if (model->index(row, 0, list->rootIndex()).data().toString() == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

class AddedPicturesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void picturesChosenWithTheAddButtonAreNamed_data();
    void picturesChosenWithTheAddButtonAreNamed();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    // Clicks the add button and answers its dialog with typed (the names
    // as its file name box takes them) once the listing shows shownFirst;
    // false when no dialog was answered.
    bool addWithTheButton(const QString& typed, const QString& shownFirst);

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void AddedPicturesTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(QDir().mkpath(path("media")));
    QVERIFY(picture.save(path("media/photo.png")));
    QVERIFY(picture.save(path("media/scan.jpg")));
    QVERIFY(ImportFixtures::copyMedia(Media::Mp4, path("media/clip.mp4")));
    QVERIFY(ImportFixtures::copyMedia(Media::Mp3, path("media/song.mp3")));
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void AddedPicturesTest::cleanup() {
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void AddedPicturesTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

bool AddedPicturesTest::addWithTheButton(const QString& typed, const QString& shownFirst) {
    bool answered = false;
    QTimer picker;
    connect(&picker, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible() || answered) {
                continue;
            }
            if (dialog->directory().absolutePath() != path("media")) {
                dialog->setDirectory(path("media"));
                continue;
            }
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr) {
                QMetaObject::invokeMethod(dialog, "reject");
                continue;
            }
            if (!listed(dialog, shownFirst)) {
                continue;
            }
            answered = true;
            // Typed with the focus in the box, as a user types.
            QApplication::setActiveWindow(dialog);
            name->setFocus(Qt::OtherFocusReason);
            name->setText(typed);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    picker.start(20);
    QTest::mouseClick(m_window->findChild<QToolButton*>(QStringLiteral("addVideoButton")),
                      Qt::LeftButton);
    picker.stop();
    return answered;
}

void AddedPicturesTest::picturesChosenWithTheAddButtonAreNamed_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("a picture after a video")
        << "\"clip.mp4\" \"photo.png\"" << QStringList{"clip.mp4"} << QStringList{"photo.png"};
    QTest::newRow("pictures between videos")
        << "\"scan.jpg\" \"clip.mp4\" \"photo.png\" \"song.mp3\""
        << QStringList{"clip.mp4", "song.mp3"} << QStringList{"scan.jpg", "photo.png"};
    QTest::newRow("a picture alone") << "photo.png" << QStringList() << QStringList{"photo.png"};
}

void AddedPicturesTest::picturesChosenWithTheAddButtonAreNamed() {
    QFETCH(QString, typed);
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, named);
    QVERIFY2(addWithTheButton(typed, QStringLiteral("clip.mp4")), "no file dialog was answered");
    QTRY_COMPARE(m_boxes->seen().size(), 1);
    QString expected =
        QStringLiteral("The following %1 file(s) are not in a format the program imports:\n")
            .arg(named.size());
    for (const QString& picture : named) {
        expected += QStringLiteral("\"%1\": %2 is not a video or audio format the program imports\n")
                        .arg(picture, QFileInfo(picture).suffix().toUpper());
    }
    QCOMPARE(m_boxes->seen().first().detailedText, expected);
    QStringList names;
    for (int row = 0; row < view()->GetTaskCount(); ++row) {
        names.append(view()->GetTask(row)->GetTaskName());
    }
    QCOMPARE(names, tasks);
}

IMPORT_TEST(AddedPicturesTest)
#include "AddedPicturesTest.moc"
