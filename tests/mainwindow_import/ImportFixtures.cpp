#include "ImportFixtures.h"

#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "mymainwindow.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QtEndian>

namespace ImportFixtures {
namespace {

QString cacheFolder() {
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/import_media_cache");
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

// Appends a "pssh" box (a DRM system's data) to the movie box, which
// ffmpeg writes last, so that the file declares itself protected.
bool addProtectionBox(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray data = file.readAll();
    qint64 position = 0;
    qint64 moov = -1;
    while (position + 8 <= data.size()) {
        const quint32 size = qFromBigEndian<quint32>(data.constData() + position);
        if (data.mid(position + 4, 4) == "moov") {
            moov = position;
        }
        if (size < 8) {
            return false;
        }
        position += size;
    }
    if (moov < 0 || position != data.size()) {
        return false;
    }
    QByteArray box(32, '\0');
    qToBigEndian<quint32>(32, box.data());
    box.replace(4, 4, "pssh");
    for (int i = 0; i < 16; ++i) {
        box[12 + i] = static_cast<char>(i + 1);
    }
    const quint32 moovSize = qFromBigEndian<quint32>(data.constData() + moov);
    qToBigEndian<quint32>(moovSize + 32, data.data() + moov);
    data.append(box);
    file.seek(0);
    return file.write(data) == data.size();
}

QString generated(Media kind) {
    const QString lavfiVideo = QStringLiteral("testsrc2=size=160x120:rate=10");
    switch (kind) {
        case Media::Mp4:
        case Media::Drm:
            return generatedOnce(
                kind == Media::Mp4 ? "clip.mp4" : "drm.mp4", [&](const QString& path) {
                    return runFfmpeg({"-f", "lavfi", "-i", lavfiVideo, "-f", "lavfi", "-i",
                                      "sine=r=44100", "-t", "2", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-c:a", "aac", path}) &&
                           (kind == Media::Mp4 || addProtectionBox(path));
                });
        case Media::ChapteredMkv:
            return generatedOnce("chapters.mkv", [](const QString& path) {
                const QString chapters = path + QStringLiteral(".ffmeta");
                QStringList arguments =
                    QStringLiteral(
                        "-f lavfi -i testsrc2=size=32x32:rate=1 -f lavfi -i sine=r=8000 "
                        "-i %1 -map 0:v -map 1:a -map_chapters 2 -t 65 -c:v libx264 "
                        "-preset ultrafast -c:a flac")
                        .split(QLatin1Char(' '));
                // (Paths may hold blanks: put in after the split.)
                arguments[arguments.indexOf(QStringLiteral("%1"))] = chapters;
                arguments.append(path);
                return writeText(chapters,
                                 ";FFMETADATA1\n"
                                 "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=20000\n"
                                 "title=Intro [EN]\n"
                                 "[CHAPTER]\nTIMEBASE=1/1000\nSTART=20000\nEND=45500\n"
                                 "title=Middle\n"
                                 "[CHAPTER]\nTIMEBASE=1/1000\nSTART=45500\nEND=65000\n"
                                 "title=End\n") &&
                       runFfmpeg(arguments);
            });
        case Media::Mkv:
            return generatedOnce("long.mkv", [](const QString& path) {
                return runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=32x32:rate=1", "-f", "lavfi",
                                  "-i", "sine=r=8000", "-t", "65", "-c:v", "libx264", "-preset",
                                  "ultrafast", "-c:a", "libopus", path});
            });
        case Media::Avi:
            return generatedOnce("still.avi", [&](const QString& path) {
                return runFfmpeg(
                    {"-f", "lavfi", "-i", lavfiVideo, "-t", "1", "-c:v", "mpeg4", path});
            });
        case Media::Mp3:
            return generatedOnce("tone.mp3", [](const QString& path) {
                return runFfmpeg(
                    {"-f", "lavfi", "-i", "sine=r=44100", "-t", "3", "-c:a", "libmp3lame", path});
            });
        case Media::Wav:
            return generatedOnce("voice.wav", [](const QString& path) {
                return runFfmpeg({"-f", "lavfi", "-i", "sine=r=8000", "-t", "4", path});
            });
    }
    return QString();
}

}  // namespace

bool copyMedia(Media kind, const QString& path) {
    return copyTo(generated(kind), path);
}

bool runFfmpeg(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

QString generatedOnce(const QString& name, const std::function<bool(const QString&)>& make) {
    static QMap<QString, QString> made;
    const auto found = made.constFind(name);
    if (found != made.constEnd()) {
        return found.value();
    }
    QString path = cacheFolder() + QLatin1Char('/') + name;
    if (!make(path)) {
        path.clear();
    }
    made.insert(name, path);
    return path;
}

bool copyTo(const QString& source, const QString& path) {
    if (source.isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    return QFile::copy(source, path);
}

bool writeText(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

void selectOutputFolder(QComboBox* box, const QString& folder) {
    int index = box->findText(folder, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        box->insertItem(0, folder);
        index = 0;
    }
    box->setCurrentIndex(index);
}

void clickTask(TaskItemTreeView* view, TaskItem* item) {
    const QModelIndex index = view->GetTaskIndex(item);
    const QModelIndex name = index.sibling(index.row(), TaskItem::COLUMN_NAME);
    view->scrollTo(name);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(name).center());
}

bool lookAtContextMenu(TaskItemTreeView* view, TaskItem* item,
                       const std::function<void(QMenu*)>& look) {
    const QModelIndex index = view->GetTaskIndex(item);
    const QPoint centre =
        view->visualRect(index.sibling(index.row(), TaskItem::COLUMN_NAME)).center();
    bool seen = false;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, &reader, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* popup = qobject_cast<QMenu*>(widget);
            if (popup != nullptr && popup->isVisible() && !seen) {
                seen = true;
                look(popup);
                popup->close();
            }
        }
    });
    reader.start(10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre,
                            view->viewport()->mapToGlobal(centre));
    QApplication::sendEvent(view->viewport(), &event);
    return QTest::qWaitFor([&] { return seen; }, 5000);
}

QAction* toolsMenuEntry(QWidget* window, int position, const QString& data) {
    QMenu* tools = window->findChild<QMenuBar*>()->actions().at(2)->menu();
    for (QAction* entry : tools->actions().at(position)->menu()->actions()) {
        if (entry->data().toString() == data) {
            return entry;
        }
    }
    return nullptr;
}

namespace {

bool screenshotsWanted() {
    return !qEnvironmentVariableIsEmpty("TARVO_SCREENSHOTS") &&
           QGuiApplication::platformName() == QStringLiteral("xcb");
}

}  // namespace

void keepBoxScreen(const QString& name) {
    if (!screenshotsWanted()) {
        return;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible()) {
            continue;
        }
        // The details button is the box's one action button.
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole) {
                button->click();
            }
        }
    }
    keepScreen(name);
}

void keepScreen(const QString& name) {
    if (!screenshotsWanted()) {
        return;
    }
    const QString folder = qEnvironmentVariable("TARVO_SCREENSHOTS");
    // Pictures only: the wait lets the windows paint what they were told.
    QTest::qWait(300);
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name +
                                                         QStringLiteral(".png"));
}

FileDialogSeen answerFileDialog(const QString& answer, const std::function<void()>& open) {
    FileDialogSeen seen;
    QTimer picker;
    QObject::connect(&picker, &QTimer::timeout, &picker, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) {
                continue;
            }
            seen.title = dialog->windowTitle();
            seen.filters = dialog->nameFilters();
            seen.startFolder = dialog->directory().absolutePath();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (answer.isEmpty() || name == nullptr) {
                QMetaObject::invokeMethod(dialog, "reject");
            } else {
                name->setText(answer);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        }
    });
    picker.start(20);
    open();
    picker.stop();
    return seen;
}

bool cancelDiscLoadAt(MyMainWindow* window, const QString& stage,
                      const std::function<void()>& load) {
    bool cancelled = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* dialog = window->loadProgress();
        auto* label = dialog != nullptr ? dialog->findChild<QLabel*>() : nullptr;
        if (!cancelled && label != nullptr && label->text() == stage) {
            cancelled = true;
            dialog->cancel();
        }
    });
    watch.start();
    load();
    watch.stop();
    return cancelled;
}

}  // namespace ImportFixtures

BoxAnswerer::BoxAnswerer() {
    connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
    m_timer.start(20);
}

void BoxAnswerer::clear() {
    m_answers.clear();
    m_seen.clear();
}

QString BoxAnswerer::texts() const {
    QStringList texts;
    for (const Seen& seen : m_seen) {
        texts.append(seen.informativeText.isEmpty()
                         ? seen.text
                         : seen.text + QLatin1Char('\n') + seen.informativeText);
    }
    return texts.join(QStringLiteral(" | "));
}

void BoxAnswerer::poll() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) {
            continue;
        }
        box->setProperty("answered", true);
        Seen seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.informativeText = box->informativeText();
        seen.detailedText = box->detailedText();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons.append(box->standardButton(button));
        }
        m_seen.append(seen);
        if (m_observer) {
            m_observer();
        }
        QAbstractButton* choice = nullptr;
        if (!m_answers.isEmpty()) {
            choice = box->button(m_answers.takeFirst());
        }
        if (choice == nullptr) {
            choice = box->button(QMessageBox::Ok);
        }
        if (choice == nullptr) {
            choice = box->escapeButton();
        }
        if (choice != nullptr) {
            choice->click();
        } else {
            box->reject();
        }
    }
}
