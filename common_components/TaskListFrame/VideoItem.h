// VideoItem: the task of one imported media file. It keeps deep copies of
// the movies and streams its importer reported, which movie and which audio,
// video and subtitle stream are chosen, the importer it shares with the other
// items made from it, and the raw source the preview opens.
//
// Ownership: the movie copies and stream selections are the item's own and
// outlive the importer. The importer is shared through a process-wide
// registry (registerSharedImporter); the destructor of the last item that
// holds an importer releases it with Free. The raw source (createAVSource)
// is NOT released by the destructor: its owner, the main window, calls free()
// before it deletes the item.
//
// The chosen stream indexes are plain values (the main window and the
// properties dialog write them unchecked); every accessor that follows them
// checks them and answers "none" for an index outside the current movie.
//
// GUI thread; the item takes no lock itself. GetMutex() is the lock the main
// window holds while it switches the streams of the open source.
#pragma once

#include <memory>
#include <vector>

#include "AVBased/avbase_types.h"
#include "StreamSelection.h"
#include "TaskItem.h"

namespace AVBased {
class IAVImporter;
class IAVSource;
}  // namespace AVBased
namespace TarvoBased {
class CXMutex;
}

class VideoItem : public TaskItem {
public:
    // Kind 2, checkable, no movies, nothing chosen.
    explicit VideoItem(TaskItem* parent);
    // Frees the movie copies and releases each shared importer of which this
    // item is the last holder. Does not free the raw source.
    ~VideoItem() override;

    bool HasVideo() const override;
    bool HasAudio() const override;

    // Makes n empty movie records and n empty selections; any earlier table
    // and choice is dropped.
    void SetMovieCount(unsigned n);
    unsigned GetMovieCount() const { return static_cast<unsigned>(m_movies.size()); }
    // Stores a deep copy of movie at index and sorts its streams by kind.
    // The first movie stored becomes current; the first audio and the first
    // video stream of the current movie are chosen, no subtitle. An index
    // outside the table or a null movie changes nothing.
    void SetMovie(unsigned index, const AVBased::MovieInfo* movie);

    // The chosen stream of the current movie; null when none is chosen or
    // the choice lies outside the current movie's streams.
    AVBased::StreamInfo* GetAudioStreamInfo() const;
    AVBased::StreamInfo* GetVideoStreamInfo() const;
    AVBased::StreamInfo* GetSubtitleStreamInfo() const;
    // A copy of movie's selection; empty for an index outside the table.
    StreamSelection GetStreamSelection(int movie) const;
    // The same for the current movie.
    StreamSelection GetCurrentStreamSelection() const;
    // The longer of the chosen audio and video streams' durations (0 for a
    // stream not chosen), also stored with SetDuration.
    virtual double GetCurDuration();

    // Frees this item's source, then makes a new one from this item's
    // shared importer with the movie and streams chosen in item (the main
    // window passes the item itself). False, with no source, when item is not
    // a VideoItem, has no current movie, this item has no importer, or the
    // importer made none.
    bool createAVSource(TaskItem* item);
    // Frees the raw source, if any.
    void free();
    // Records (this item, importer) in the registry unless that pair is
    // there and makes importer this item's shared importer. Null is ignored.
    void registerSharedImporter(AVBased::IAVImporter* importer);

    int GetCurrentMovie() const { return m_nCurMovie; }
    int GetCurrentAudio() const { return m_nCurAudio; }
    int GetCurrentVideo() const { return m_nCurVideo; }
    int GetCurrentSubtitle() const { return m_nCurSubtitle; }
    // Positions in the current movie's audio, video and subtitle lists; -1
    // chooses none. Stored as given.
    void SetCurrentAudio(int index) { m_nCurAudio = index; }
    void SetCurrentVideo(int index) { m_nCurVideo = index; }
    void SetCurrentSubtitle(int index) { m_nCurSubtitle = index; }
    // A position in the movie table; -1 chooses none. Stored as given: the
    // stream positions stay as they were.
    void SetCurrentMovie(int index) { m_nCurMovie = index; }
    // The current movie's record, or null.
    const AVBased::MovieInfo* GetCurMovieInfo() const;
    // Movie i's record, or null outside the table.
    const AVBased::MovieInfo* GetMovieInfo(int i) const;
    // The stream at position of movie's stream table; null for a null movie
    // or a position outside the table.
    static const AVBased::StreamInfo* StreamAt(const AVBased::MovieInfo* movie, int position);

    AVBased::IAVImporter* GetSharedImporter() const { return m_pSharedImporter; }
    // The raw source made by createAVSource; null when none is open.
    AVBased::IAVSource* GetAVSource() const { return m_pAVSource; }
    TarvoBased::CXMutex* GetMutex() const { return m_pMutex.get(); }

    // How many items the registry lists for importer (for diagnostics).
    static int SharedImporterHolders(AVBased::IAVImporter* importer);

private:
    // The stream at choice within list of the current movie, or null.
    AVBased::StreamInfo* chosenStream(int choice, int kind) const;

    std::unique_ptr<TarvoBased::CXMutex> m_pMutex;
    std::vector<AVBased::MovieInfo> m_movies;
    std::vector<StreamSelection> m_selections;
    int m_nCurMovie = -1;
    int m_nCurAudio = -1;
    int m_nCurVideo = -1;
    int m_nCurSubtitle = -1;
    AVBased::IAVImporter* m_pSharedImporter = nullptr;
    AVBased::IAVSource* m_pAVSource = nullptr;
};
