// A picture is no video, whichever way it comes in: chosen with the add
// button's file dialog together with videos or alone, the import's message
// names it among the files it cannot import, and the videos beside it
// become tasks. The dialog is
// answered as a user answers it: once its listing shows the folder, the
// names are typed into its file name box.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "NothingWrong.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

using ImportFixtures::Media;

namespace {

// How long the file dialog may take to list the media folder.
constexpr int kListingWaitMs = 30000;

// The names the dialog's listing shows, in its order.
QStringList listedNames(QFileDialog* dialog) {
    QStringList names;
    auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (list == nullptr || list->model() == nullptr) {
        return names;
    }
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        names.append(model->index(row, 0, list->rootIndex()).data().toString());
    }
    return names;
}

// Whether the dialog's listing shows a row named name.
bool listed(QFileDialog* dialog, const QString& name) {
    return listedNames(dialog).contains(name);
}

QString listing(QFileDialog* dialog) {
    return listedNames(dialog).join(QLatin1Char(' '));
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
    // as its file name box takes them) once the listing shows shownFirst.
    // "" when the dialog was answered; else what was seen (a dialog that
    // did not show the folder and the name in time is rejected).
    [[nodiscard]] QString addWithTheButton(const QString& typed, const QString& shownFirst);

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

QString AddedPicturesTest::addWithTheButton(const QString& typed, const QString& shownFirst) {
    bool answered = false;
    QString wrong;
    QElapsedTimer waited;
    QTimer picker;
    connect(&picker, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible() || answered || !wrong.isEmpty()) {
                continue;
            }
            if (!waited.isValid()) {
                waited.start();
            }
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr) {
                wrong = QStringLiteral("the file dialog has no file name box");
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                continue;
            }
            const bool inFolder = dialog->directory().absolutePath() == path("media");
            if (inFolder && listed(dialog, shownFirst)) {
                answered = true;
                // Typed with the focus in the box, as a user types.
                QApplication::setActiveWindow(dialog);
                name->setFocus(Qt::OtherFocusReason);
                name->setText(typed);
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            } else if (waited.hasExpired(kListingWaitMs)) {
                wrong = QStringLiteral("the file dialog showed %1 listing \"%2\", not %3 with %4, "
                                       "within %5 s")
                            .arg(dialog->directory().absolutePath(), listing(dialog),
                                 path("media"), shownFirst)
                            .arg(kListingWaitMs / 1000);
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            } else if (!inFolder) {
                dialog->setDirectory(path("media"));
            }
        }
    });
    picker.start(20);
    QTest::mouseClick(m_window->findChild<QToolButton*>(QStringLiteral("addVideoButton")),
                      Qt::LeftButton);
    picker.stop();
    if (!wrong.isEmpty()) {
        return wrong;
    }
    return answered ? QString() : QStringLiteral("no file dialog was shown");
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
    VERIFY_NOTHING_WRONG(addWithTheButton(typed, QStringLiteral("clip.mp4")));
    QTRY_COMPARE(m_boxes->seen().size(), 1);
    // The ultimate product's words for files of a format it does not import.
    const QString expected =
        QStringLiteral(
            "\nThe following %1 files can't be imported. Please choose ISO/IFO option "
            "to add files.The mentioned video files:\n\n%2.")
            .arg(named.size())
            .arg(named.join(QStringLiteral(",  ")));
    QCOMPARE(m_boxes->seen().first().detailedText, expected);
    QStringList names;
    for (int row = 0; row < view()->GetTaskCount(); ++row) {
        names.append(view()->GetTask(row)->GetTaskName());
    }
    QCOMPARE(names, tasks);
}

IMPORT_TEST(AddedPicturesTest)
#include "AddedPicturesTest.moc"
