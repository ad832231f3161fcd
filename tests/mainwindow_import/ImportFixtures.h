// Media made with the ffmpeg command line at test time (each kind once per
// run, then copied under the names a case needs), and a helper that answers
// the message boxes an import shows and remembers what they said.
#pragma once

#include <functional>

#include <QComboBox>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class MyMainWindow;
class QAction;
class QMenu;
class QWidget;
class TaskItem;
class TaskItemTreeView;

namespace ImportFixtures {

// Kinds of generated media, with the facts the tasks must show.
enum class Media {
    Mp4,  // 2 s, video and audio
    Mkv,  // 65 s, tiny video and audio
    Avi,  // 1 s, video only
    Mp3,  // 3 s, audio only
    Wav,  // 4 s, audio only
    Drm,  // an MP4 whose movie declares DRM protection
    // 65 s like Mkv, with the chapters "Intro [EN]" 0-20 s, "Middle"
    // 20-45.5 s and "End" 45.5-65 s
    ChapteredMkv,
};

// Copies a generated file of kind to path (folders made as needed); false
// when ffmpeg could not make it.
bool copyMedia(Media kind, const QString& path);
// Writes text into path (folders made as needed).
bool writeText(const QString& path, const QByteArray& content);

// The generic parts, for suites that make media of their own.
// Runs the ffmpeg command line quietly (no console input, outputs
// overwritten) with arguments; true when it ended with status 0.
bool runFfmpeg(const QStringList& arguments);
// The path of the generated file name in a folder kept for the process,
// made by make(that path) the first time it is asked for; "" when make
// failed.
QString generatedOnce(const QString& name, const std::function<bool(const QString&)>& make);
// Copies source to path (folders made as needed, an existing file
// replaced); false when source is "" or the copy fails.
bool copyTo(const QString& source, const QString& path);

// Makes folder the current entry of the output folder box, adding it in
// front when the box has no such entry yet.
void selectOutputFolder(QComboBox* box, const QString& folder);

// Selects item as a user does: scrolled into sight and its name clicked
// with the left button.
void clickTask(TaskItemTreeView* view, TaskItem* item);

// Opens the task list's context menu on item's row as a right click on it
// does, runs look on the menu while it is shown, then closes it; false when
// no menu was shown within a few seconds.
bool lookAtContextMenu(TaskItemTreeView* view, TaskItem* item,
                       const std::function<void(QMenu*)>& look);

// The window's Tools menu entries in the submenu at position (0 Language,
// 1 Skin): the one whose data is data (a language code, a skin name), or
// null.
QAction* toolsMenuEntry(QWidget* window, int position, const QString& data);

// When TARVO_SCREENSHOTS names a folder and the tests run under an X
// server, saves what the screen shows as name.png there, for a person to
// look at; otherwise does nothing.
void keepScreen(const QString& name);
// The same with the message box on screen showing its details.
void keepBoxScreen(const QString& name);

// What a file dialog showed when it was answered.
struct FileDialogSeen {
    QString title;
    QStringList filters;
    QString startFolder;  // the folder it showed, as an absolute path
};
// Runs open, which shows a modal file dialog, and answers each file dialog
// seen meanwhile: answer typed into its file name box as a user would (its
// folder list may not have been read yet) and accepted, or the dialog
// rejected when answer is empty or it has no such box. Returns what the
// last dialog answered showed; all empty when none was seen.
FileDialogSeen answerFileDialog(const QString& answer, const std::function<void()>& open);

// Runs load, which loads a disc into window, and cancels the load dialog as
// a user does once its label shows stage; true when it did.
bool cancelDiscLoadAt(MyMainWindow* window, const QString& stage,
                      const std::function<void()>& load);

}  // namespace ImportFixtures

// Watches for message boxes while it lives: each one seen is recorded and
// closed with the next queued answer (Ok, Yes or the escape button when
// none is queued).
class BoxAnswerer : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString title;
        QString text;
        QString informativeText;
        QString detailedText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<QMessageBox::StandardButton> buttons;
    };

    BoxAnswerer();
    void queue(QMessageBox::StandardButton answer) { m_answers.append(answer); }
    // Runs observer for each box seen, before it is answered.
    void observe(std::function<void()> observer) { m_observer = std::move(observer); }
    const QList<Seen>& seen() const { return m_seen; }
    // The text of every box seen, each followed by its informative text on
    // a line of its own, joined by " | ".
    QString texts() const;
    void clear();

private:
    void poll();

    QTimer m_timer;
    QList<QMessageBox::StandardButton> m_answers;
    QList<Seen> m_seen;
    std::function<void()> m_observer;
};
