// MyMainWindowTasks: the main window's services for media-file tasks: making
// the task of an imported file (NewVideoTask) and opening the preview source
// of such a task (CreateAVSourceByVideoItem). The main window owns one and
// gives it its task list view.
//
// It keeps the preview sources it opened for media-file tasks (at most one at
// a time) and the source the preview plays next. It owns neither the view,
// the items nor the importers; a source it opened is released by the item's
// free(), which the owner of the item calls before it deletes the item.
//
// GUI thread only. Nothing throws; failures answer null or false.
#pragma once

#include <QMap>
#include <QString>

class TaskItem;
class TaskItemTreeView;
class VideoItem;
namespace AVBased {
class IAVImporter;
class IAVSource;
}  // namespace AVBased

class MyMainWindowTasks {
public:
    MyMainWindowTasks() = default;
    MyMainWindowTasks(const MyMainWindowTasks&) = delete;
    MyMainWindowTasks& operator=(const MyMainWindowTasks&) = delete;

    // The task list whose destination names new tasks avoid; not owned.
    // Without one the names are taken as given.
    void SetTaskTreeView(TaskItemTreeView* view) { m_pTaskTreeView = view; }

    // A new media-file task (no parent, not yet in the list) from importer,
    // which the task shares from now on: task name name, full path path, a
    // destination name made unique from destName, every movie of the
    // importer copied, times (a chapter starts at start and lasts duration
    // seconds; a file lasts as long as its chosen streams), the two length
    // texts "hh:mm:ss", the crop rectangle and source size of the chosen
    // video stream, deinterlacing when the first movie is interlaced, and
    // kind 2 with a video stream, 3 without. Null for a null importer.
    VideoItem* NewVideoTask(AVBased::IAVImporter* importer, QString path, QString name,
                            QString destName, double duration, double start, bool isChapter);

    // Frees the sources open for media-file tasks, then opens item's source
    // from its importer with its chosen movie and streams and makes it the
    // source the preview plays next. False when item is not a media-file
    // task or no source could be made.
    bool CreateAVSourceByVideoItem(TaskItem* item);

    AVBased::IAVSource* GetPreviewSource() const { return m_pPreviewSource; }
    const QMap<TaskItem*, AVBased::IAVSource*>& GetItemSources() const { return m_itemSources; }
    // Forgets item's entry (its owner is about to free and delete it).
    void ForgetItem(TaskItem* item);
    // Frees every source opened for a media-file task (through its item)
    // and forgets them all; the players must have let go of them.
    void FreeOpenSources();

    // "hh:mm:ss" of a number of seconds, each part cut towards zero.
    static QString durationText(double seconds);

private:
    TaskItemTreeView* m_pTaskTreeView = nullptr;
    QMap<TaskItem*, AVBased::IAVSource*> m_itemSources;
    AVBased::IAVSource* m_pPreviewSource = nullptr;
};
