// BDItem: the tasks of a Blu-ray disc. One disc gives two roots: the title
// mode root (kind 10) with the disc's titles (kind 11) and their chapters
// (kind 12), and the file mode root (kind 8) with the disc's stream files
// (kind 9). The main window makes both roots over the Blu-ray loader and
// the disc's "SimpleEditImporter" importer, and asks each to build its
// children (initDiscItem).
//
// A title or chapter is a run of clips. It is played and converted through
// its own ".seix" timeline (updateSeixInfo writes it: one item per clip with
// the clip's stream ids for the chosen streams); the timeline hands the
// source of each clip to OnItemChangeCallBack, which switches it to the
// chosen streams. A stream file is opened directly.
//
// Ownership: the movie and clip copies and the chapter record are the
// item's own. The loader and the importers are shared by the items of the
// disc through registries; the last holder releases them. A title's or
// chapter's ".seix" file is deleted with the item. The source is NOT freed
// by the destructor: the main window calls free() before it deletes the
// item.
//
// GUI thread, except OnItemChangeCallBack, which the timeline may call on
// its own thread: it works under GetMutex(), which the main window also
// holds while it switches the streams of the open source. The source state
// is atomic.
#pragma once

#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "AVBased/avbase_types.h"
#include "AVBased/timeline.h"
#include "StreamSelection.h"
#include "TaskItem.h"

class QProgressDialog;
namespace AVBased {
class IAVImporter;
class IAVManager;
class IAVSource;
class IBDLoader;
struct BDChapter;
}  // namespace AVBased
namespace TarvoBased {
class CXMutex;
}

class BDItem : public TaskItem {
public:
    // Stream files shorter than this are not listed.
    static constexpr double kShortestStreamFile = 10.0;
    // A record claiming more clips than this is taken as empty.
    static constexpr uint32_t kMaxClips = 9999999;

    // States of the item's source (sourceState).
    enum SourceState {
        SOURCE_NONE = 0,
        SOURCE_OPENING = 1,  // the timeline file is being opened
        SOURCE_MISSING = 2,  // the timeline reported no source
        SOURCE_READY = 4,    // set and switched to the chosen streams
    };

    // A title's or chapter's clips as the loader described them.
    struct ChapterRecord {
        std::vector<std::string> clipPaths;
        std::vector<double> inTimes;   // seconds of each clip
        std::vector<double> outTimes;  // seconds of each clip
        double opaque = 0;
        double duration = 0;
    };

    // Told by the timeline of a title or chapter which source plays which
    // clip; switches that source to the owner's chosen streams.
    class OnItemChangeCallBack : public AVBased::IOnItemChangedCallBack {
    public:
        explicit OnItemChangeCallBack(BDItem* owner) : m_pOwner(owner) {}
        bool OnItemChanged(AVBased::ISimpleEditTimeLine* timeline, int index,
                           AVBased::IAVSource* source) override;

    private:
        BDItem* m_pOwner;
    };

    // Without a parent: a root to be set up by the main window. With one:
    // appended to it, sharing its manager, loader, importer, disc path and
    // name, progress dialog and full-disc-copy permission.
    explicit BDItem(BDItem* parent);
    // Deletes a title's or chapter's ".seix" file and releases the loader
    // and importers of which this item is the last holder.
    ~BDItem() override;

    // False (nothing stored) without a manager or loader.
    bool setAVObjects(AVBased::IAVManager* manager, AVBased::IBDLoader* loader,
                      AVBased::IAVImporter* importer);
    // Records (this item, loader) / (this item, importer) as shared and
    // makes it the item's. Null is ignored.
    void registerSharedLoader(AVBased::IBDLoader* loader);
    void registerSharedImporter(AVBased::IAVImporter* importer);
    // Lets go of every importer the item holds (freed when it was the last
    // holder); the source state becomes 0. Free the source first.
    void releaseImporters();
    // A root of kind 10 (titles and chapters) or 8 (stream files): builds
    // the children, then names the root after the disc's STREAM folder.
    // False when the build failed or was cancelled (no child left).
    bool initDiscItem(int kind);
    bool produceTitleChpaterInfo();
    bool produceFileInfo();

    // Movie tables as the media-file task keeps them: n empty records; a
    // deep copy at index (the first stored becomes current, with its first
    // audio and video stream chosen, no subtitle).
    void SetMovieCount(unsigned n);
    void setMovie(unsigned index, const AVBased::MovieInfo* movie);
    unsigned GetMovieCount() const { return static_cast<unsigned>(m_movies.size()); }

    const AVBased::MovieInfo* getCurMovieInfo() const;
    // The chosen stream; null when none is chosen or the choice lies
    // outside the current movie.
    const AVBased::StreamInfo* getCurAudioStreamInfo() const;
    const AVBased::StreamInfo* getCurVideoStreamInfo() const;
    const AVBased::StreamInfo* getCurSubtitleStreamInfo() const;
    // The chosen stream's id, -1 when none.
    int getCurAudioStreamId() const;
    int getCurVideoStreamId() const;
    int getCurSubtitleStreamId() const;
    // The current movie's id, -1 without one.
    int getCurMovieId() const;
    StreamSelection GetCurStreamSelection() const;
    // The longer of the chosen audio and video streams (0 for one not
    // chosen).
    double GetCurDuration() const;
    // The longest video stream of movie; 0 without one.
    static double getVideoStreamDuration(const AVBased::MovieInfo* movie);
    bool HasVideo() const override;
    bool HasAudio() const override;
    TaskItem* GetFirstCheckedChild() override;

    int GetCurrentMovie() const { return m_nCurMovie; }
    int GetCurrentAudio() const { return m_nCurAudio; }
    int GetCurrentVideo() const { return m_nCurVideo; }
    int GetCurrentSubtitle() const { return m_nCurSubtitle; }
    // Positions in the current selection's lists; -1 none; stored as given.
    void SetCurrentAudio(int index) { m_nCurAudio = index; }
    void SetCurrentVideo(int index) { m_nCurVideo = index; }
    void SetCurrentSubtitle(int index) { m_nCurSubtitle = index; }

    // Rebuilds the title's or chapter's ".seix" file (its full path): one
    // item per clip from the clip's in to its out time, naming the clip's
    // streams for the chosen ones (by id, else by kind and language), or,
    // with streams true on a multi-stream task, the enabled stream records
    // of the allowed kinds. Nothing for roots and stream files. The file is
    // deleted, and not written again, when no movie is chosen or the file
    // cannot be written.
    void updateSeixInfo(bool streams, bool video, bool audio, bool subtitle);
    // The id clip number clip uses for the title's stream id: the same id
    // when the clip has it, else the clip's first stream of the same kind and
    // language, else -1 (-1 for -1). The stream found fills format when given.
    int mapStreamToClip(int id, int clip, AVBased::SEItemFormat* format) const;
    static void fillItemFormat(AVBased::SEItemFormat* format, const AVBased::StreamInfo* stream);
    // Frees this item's source and makes one from its importer: a stream file
    // with its chosen streams, a title or chapter from its timeline's
    // importer (0, 0, 0). False for a null item or when none was made.
    bool createAVSource(TaskItem* item);
    // Frees the source, if any (state 0).
    void free();
    // Waits while the timeline file is being opened, at most ms.
    void waitSourceReady(int ms) const;
    // The opening of the timeline file is over: state 1 becomes 0 unless the
    // timeline has told of a source meanwhile.
    void endOpening();

    AVBased::IAVManager* getManager() const { return m_pManager; }
    void setManager(AVBased::IAVManager* manager) { m_pManager = manager; }
    AVBased::IBDLoader* getLoader() const { return m_pLoader; }
    AVBased::IAVImporter* getImporter() const { return m_pImporter; }
    void setDiscPath(const QString& path) { m_strDiscPath = path; }
    QString getDiscPath() const { return m_strDiscPath; }
    void setDiscName(const QString& name) { m_strDiscName = name; }
    QString getDiscName() const { return m_strDiscName; }
    const ChapterRecord* getChapterRecord() const { return m_pChapter.get(); }
    int getClipCount() const { return static_cast<int>(m_clips.size()); }
    const AVBased::MovieInfo* getClipMovie(int clip) const;
    AVBased::IAVSource* getAVSource() const { return m_pBDAVSource; }
    void setAVSource(AVBased::IAVSource* source) { m_pBDAVSource = source; }
    int getSourceState() const { return m_nSourceState.load(); }
    void setSourceState(int state) { m_nSourceState.store(state); }
    OnItemChangeCallBack* getCallBack() const { return m_pCallBack.get(); }
    TarvoBased::CXMutex* GetMutex() const { return m_pMutex.get(); }
    // The dialog whose Cancel stops the build (not owned; may go away).
    void setProgressDialog(QProgressDialog* dialog);
    void removeAllChildren();

    // How many items hold loader (for diagnostics and tests).
    static int loaderHolders(AVBased::IBDLoader* loader);

private:
    struct BDClip {
        AVBased::MovieInfo movie;
        StreamSelection selection;
    };

    bool cancelled() const;
    void advanceProgress(int steps);
    // How the filling of a title's or chapter's clips ended.
    enum class ClipFill {
        Done,
        // The build was cancelled, or a clip path is missing: the build ends.
        Stopped,
        // A clip cannot be read: its title is passed over.
        Unreadable,
    };
    // Fills the item's movie and clips from record's clips. Unreadable puts
    // into *why which clip and why.
    ClipFill fillClips(const AVBased::BDChapter& record, bool testPaths, QString* why);
    // The destination and output name, the length texts, the trim and the
    // picture's size of a title, chapter or stream file (named before).
    void outputAndSize(const QString& destination);
    void addClip(const AVBased::MovieInfo* movie);
    void mergeMovieStreams(const AVBased::MovieInfo* movie);
    static std::unique_ptr<ChapterRecord> copyBDChapterData(const AVBased::BDChapter& record);
    static QString newSeixPath();
    const AVBased::StreamInfo* chosenStream(int choice, int type) const;
    const AVBased::StreamInfo* movieStream(int id) const;

    std::unique_ptr<TarvoBased::CXMutex> m_pMutex;
    std::unique_ptr<OnItemChangeCallBack> m_pCallBack;
    AVBased::IAVManager* m_pManager = nullptr;
    AVBased::IBDLoader* m_pLoader = nullptr;
    AVBased::IAVImporter* m_pImporter = nullptr;
    QString m_strDiscPath;
    QString m_strDiscName;
    std::vector<AVBased::MovieInfo> m_movies;
    std::vector<StreamSelection> m_selections;
    std::vector<BDClip> m_clips;
    std::unique_ptr<ChapterRecord> m_pChapter;
    int m_nCurMovie = -1;
    int m_nCurAudio = -1;
    int m_nCurVideo = -1;
    int m_nCurSubtitle = -1;
    AVBased::IAVSource* m_pBDAVSource = nullptr;
    std::atomic<int> m_nSourceState{SOURCE_NONE};
    QPointer<QProgressDialog> m_pProgress;
};
