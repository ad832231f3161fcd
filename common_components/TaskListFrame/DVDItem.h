// DVDItem: the tasks of a DVD: the disc root (kind 4), its titles (kind 6)
// and their chapters (kind 7). The main window makes the root for a disc
// the "DVDImporter" opened, hands it that importer and its IDVDInfo, and
// asks it to build its titles and chapters (produceTitleChpaterInfo); the
// preview asks a title or chapter for a raw source of its title.
//
// Ownership: the importer is shared by every item of the disc through
// SharedImporters (the last item frees it); the DVD information, the
// title and title-set records and the movie belong to the importer and are
// only pointed at. The raw source (createAVRawSource) is NOT released by
// the destructor: the main window calls free() before it deletes the item.
// The chosen audio and subtitle numbers are plain values the main window
// writes; every accessor that follows them checks them against the title.
//
// GUI thread; the build processes pending events so that the progress
// dialog's Cancel is served. GetMutex() is the lock the main window holds
// while it switches the streams of the open source.
#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "AVBased/avbase_types.h"
#include "AVBased/dvd.h"
#include "TaskItem.h"

class QProgressDialog;
namespace AVBased {
class IAVImporter;
class IAVSource;
}  // namespace AVBased
namespace TarvoBased {
class CXMutex;
}

class DVDItem : public TaskItem {
public:
    // Titles and chapters shorter than this are not listed.
    static constexpr double kShortestListed = 2.0;

    // Without a parent: a root to be set up by the main window. With one:
    // appended to it, sharing its importer, DVD information, title and set
    // records, movie, disc path and full-disc-copy permission.
    explicit DVDItem(DVDItem* parent);
    // Releases the importer when this item is its last holder; the
    // children go with TaskItem's destructor. Does not free the raw source.
    ~DVDItem() override;

    // Records the importer as shared by this item and makes it the item's.
    void registerSharedSource(AVBased::IAVImporter* importer);
    // The root: kind 4, unchecked, named after the disc path, destination
    // " ", not previewable, editable or seekable.
    void initDiscItem();
    // Builds the titles and chapters below the root from the DVD
    // information (one movie of the importer per title of every title set,
    // in order). Titles and chapters shorter than kShortestListed are left
    // out, so are titles whose movie the importer lacks. False, with no
    // child left, when the progress dialog was cancelled.
    bool produceTitleChpaterInfo();
    // Frees this item's source, then makes one of item's title with its
    // video and first audio track. False without an importer, for a root, or
    // when the importer made none.
    bool createAVRawSource(DVDItem* item);
    // Frees the raw source, if any.
    void free();
    // The first child, in row order, that is checked; null when none is.
    TaskItem* GetFirstCheckedChild() override;
    bool HasVideo() const override;
    bool HasAudio() const override;

    void setDiscPath(const QString& path) { m_strDiscPath = path; }
    QString getDiscPath() const { return m_strDiscPath; }
    AVBased::IAVImporter* getImporter() const { return m_pImporter; }
    void setDVDInfo(AVBased::IDVDInfo* info) { m_pDVDInfo = info; }
    AVBased::IDVDInfo* getDVDInfo() const { return m_pDVDInfo; }
    const AVBased::DVDTitle* getTitle() const { return m_pTitle; }
    void setTitle(const AVBased::DVDTitle* title) { m_pTitle = title; }
    // The record of the title's set (its video facts).
    const AVBased::DVDTitleSet* getTitleSet() const { return m_pTitleSet; }
    void setTitleSet(const AVBased::DVDTitleSet* set) { m_pTitleSet = set; }
    const AVBased::MovieInfo* getMovie() const { return m_pMovie; }
    void setMovie(const AVBased::MovieInfo* movie) { m_pMovie = movie; }
    int getMovieId() const { return m_nMovieId; }
    void setMovieId(int id) { m_nMovieId = id; }
    int getTitleSetIndex() const { return m_nTitleSetIndex; }
    int getTitleIndex() const { return m_nTitleIndex; }
    int getChapterIndex() const { return m_nChapterIndex; }
    // The dialog whose Cancel stops the build (not owned; may go away).
    void setProgressDialog(QProgressDialog* dialog);

    // Numbers in the title record's audio and subtitle tables; -1 none.
    int GetCurrentAudio() const { return m_nCurAudio; }
    void SetCurrentAudio(int number) { m_nCurAudio = number; }
    int GetCurrentSubtitle() const { return m_nCurSubtitle; }
    void SetCurrentSubtitle(int number) { m_nCurSubtitle = number; }
    // The chosen track's entry, or null when none is chosen or the number
    // lies outside the title's table.
    const AVBased::DVDAudioInfo* getCurrentAudioInfo() const;
    const AVBased::DVDSubtitleInfo* getCurrentSubtitleInfo() const;

    // The raw source made by createAVRawSource; null when none is open.
    AVBased::IAVSource* GetAVSource() const { return m_pAVSource; }
    TarvoBased::CXMutex* GetMutex() const { return m_pMutex.get(); }
    // Deletes every child.
    void removeAllChildren();

private:
    bool cancelled() const;
    void copyStreams(DVDItem* target, const AVBased::MovieInfo* movie);
    void makeChapters(DVDItem* title, const AVBased::DVDTitleSet* set, int titleNumber);

    std::unique_ptr<TarvoBased::CXMutex> m_pMutex;
    int m_nMovieId = -1;
    int m_nTitleSetIndex = 0;
    int m_nTitleIndex = 0;
    int m_nChapterIndex = 0;
    int m_nCurSubtitle = -1;
    int m_nCurAudio = 0;
    QString m_strDiscPath;
    AVBased::IAVImporter* m_pImporter = nullptr;
    const AVBased::MovieInfo* m_pMovie = nullptr;
    AVBased::IDVDInfo* m_pDVDInfo = nullptr;
    const AVBased::DVDTitle* m_pTitle = nullptr;
    const AVBased::DVDTitleSet* m_pTitleSet = nullptr;
    AVBased::IAVSource* m_pAVSource = nullptr;
    QPointer<QProgressDialog> m_pProgress;
};
