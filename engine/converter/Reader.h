// Demuxing of one source file for one task: opening, stream selection, seeking
// to the start of the converted range and reading packets. One thread uses a
// Reader at a time (the pipeline's reader thread after set-up).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "AviIndex.h"
#include "AvHandles.h"
#include "ClipChain.h"
#include "ConvertJob.h"
#include "RunControl.h"
#include "ShownTimes.h"
#include "SourceSnapshot.h"
#include "StreamLengths.h"
#include "TitleInput.h"

namespace kovrane {

class Reader {
public:
    // Opens and probes path: a file, or a file inside a Blu-ray image, which
    // is read in place (engine/bluray's DiscFileInput.h). Throws
    // StageError(SourceUnreadable) with the system's or FFmpeg's reason when
    // the file is missing or not media, and for a file of a protected disc.
    // control (may be null, must outlive the Reader): once it is stopped, a
    // blocking read gives up. discTitle > 0: path is a DVD (folder, IFO or
    // image) and that title of it is read as its program stream
    // (engine/dvd's TitleInput); a title the disc lacks or a scrambled disc
    // throws StageError(SourceUnreadable) with the reader's reason.
    Reader(const std::string& path, const RunControl* control, int discTitle = 0);
    // Opens Blu-ray clips as one source (engine/bluray's ClipChain.h): the
    // streams and time line are the first clip's, the duration the chain's.
    // Throws StageError(SourceUnreadable) with the reason a clip cannot be
    // opened, also when a later clip turns out unreadable while reading, and
    // read() throws StageError(SourceTruncated) naming a clip whose data ends
    // well before its out.
    Reader(const enginebluray::ClipList& clips, const RunControl* control);
    // The reader of a source: its clips when it has any, else its path (a
    // DVD title of it when discTitle > 0).
    static std::unique_ptr<Reader> open(const std::string& path,
                                        const enginebluray::ClipList& clips,
                                        const RunControl* control, int discTitle = 0);

    AVFormatContext* context() const { return chain_ ? chain_->context() : ctx_.get(); }
    AVStream* stream(int index) const { return context()->streams[index]; }
    const std::string& path() const { return path_; }

    // The input stream index for choice, or -1 when choice is Best and the
    // source has no stream of that type. Throws StageError(NoStream) when an
    // index or container id names no stream of that type, and
    // StageError(SourceDamaged) for a sound stream whose header declares
    // what no decoder opens on (no channels, no sample rate: a WAV's format
    // chunk damaged).
    int resolve(const StreamChoice& choice, AVMediaType type) const;
    // Every input stream choice names: resolve's one (none when it gives -1),
    // or, for sound, the tracks of a track set (SoundTracks.h) when the id is
    // no stream's own. Throws as resolve, and StageError(NoStream) when a set
    // names a track the source lacks.
    std::vector<int> resolveAll(const StreamChoice& choice, AVMediaType type) const;
    // The streams of first and of every joined choice (resolveAll), each
    // once, in that order: what one output track is made of.
    std::vector<int> resolveJoined(const StreamChoice& first,
                                   const std::vector<StreamChoice>& joined, AVMediaType type) const;

    // Makes the demuxer drop every stream not listed (less work per packet).
    void keepOnly(const std::vector<int>& indexes);

    // Seconds of the source's first timestamp; times of the job are relative
    // to it.
    double startOffset() const;

    // What the source owes of each stream and of its whole, and on what
    // grounds (StreamLengths.h): a DVD title's pictures as its information
    // files say, a chain of Blu-ray clips as its play list says, however
    // much of the data is there; a file's streams as its headers and tags
    // state them.
    const StreamLengths& lengths() const { return lengths_; }

    // Where a point of the job's range lies on the time line of the source's
    // pictures (job time). A DVD title's ranges come in the times of its
    // information files, which may stray from its program stream's clock:
    // a point where a chapter begins is placed where that chapter's first
    // picture lies in the stream, the title's end by the information files
    // at the end of its data (infinity). Any other point, and every point
    // of another source, is taken as it is.
    double placeOf(double seconds) const;

    // Reads the first pictures of the video stream index (the packets read
    // are handed out by read() afterwards) and, when the frame rate the
    // source declares is well below the rate its pictures' timestamps show
    // (a container's wrong default duration), makes the stream declare the
    // measured rate instead, so that nothing timed by it (an encoder's
    // clock of one tick per picture) folds pictures together. Answers the
    // stream's rate afterwards ({0,1} unknown).
    AVRational deriveFrameRate(int index);

    // Whether the pictures of stream index are timed by their packets'
    // decoding times alone (an AVI's), their presentation times being the
    // demuxer's guesses (Decoder::timeByDecodingOrder).
    bool timedByDecoding(int index) const;

    // Ticks of stream index's time base by which a copy moves the decoding
    // times of its packets back where its container keeps presentation
    // times: an AVI's reordered H.264 or HEVC pictures are handed out with
    // the times they are shown at (ShownTimes.h), some before their
    // decoding times. 0 for every other stream.
    int64_t decodingLead(int index) const;

    // Positions reading at the last key frame at or before `seconds` (job
    // time) of the kept video: never after it, never a group of pictures
    // (or a clip of a disc's title) before it. A demuxer that seeks by bytes
    // and timestamps (MPEG transport and program streams) may land past
    // that key frame, or well before it: the reader steps back until the
    // first picture is a key frame at or before `seconds`, then reads on to
    // the last one (the packets read from there on are handed out by read).
    // Throws StageError(SourceUnreadable) when the source cannot seek.
    void seek(double seconds);

    // Whether the last seek found a key frame of the kept video at or
    // before its point (true without a seek or a video to look at): false
    // when the source's first key frame lies after it.
    bool keyAtSeek() const { return keyAtSeek_; }

    // Reads the next packet into packet. False at the end of the data; a read
    // error ends the data too, after a few attempts to read past it, and is
    // counted and logged. A file read from its start whose data after the
    // header give no packet of any stream (a header followed by what is no
    // media data) throws StageError(SourceDamaged) naming the byte its
    // data begin at: checked once, at the first end, by a reading of every
    // stream that a stop of the task ends.
    bool read(AVPacket* packet);

    // Reads that met damage: that failed, in which the demuxer told of
    // damaged data it skipped (a Matroska element that overruns its
    // cluster), or that found an AVI's chunks skipped (AviIndex.h).
    int readErrors() const { return readErrors_; }
    // Packets the demuxer flagged as corrupt.
    int corruptPackets() const { return corruptPackets_; }

    // Throws StageError(SourceTruncated) when the file's bytes end before
    // its own structure says they do (CutShort.h), naming where, and its
    // declared length where it states one: called once its data were read
    // to their end, at reach seconds (job time). A DVD's title, Blu-ray
    // clips and a file inside a disc image are not judged so.
    void refuseCutShort(double reach) const;
    // Throws StageError(SourceTruncated) when the source file changed since
    // it was opened (SourceSnapshot.h), as a recording still being written
    // grows: what was read of it is not the file.
    void refuseChanged() const;

private:
    int find(const StreamChoice& choice, AVMediaType type) const;
    void refuseUnreadableData() const;
    void refuseDamagedHeader(int index) const;
    bool readNext(AVPacket* packet);
    bool readDemuxed(AVPacket* packet);
    bool takeShown(AVPacket* packet);
    bool endOfSamples(AVPacket* packet) const;
    void seekTo(double seconds);
    enum class SeekLanding { AtKey, After, NoPicture };
    // After a seek: reads the packets of the kept video (index video) and
    // the rest up to the last key picture at or before seconds, leaving in
    // read that picture and everything after it read so far. After: the
    // first picture read is no such key picture (read holds it); NoPicture:
    // the data ended without a picture.
    SeekLanding readToKeyBefore(int video, double seconds,
                                std::deque<enginecommon::PacketPtr>& read);
    int keptVideo() const;

    std::string path_;
    AVIOInterruptCB interrupt_{nullptr, nullptr};  // stops the file's reading with the task
    enginecommon::InputFormatPtr ctx_;
    std::unique_ptr<enginebluray::ClipChain> chain_;
    std::vector<int> kept_;                        // as keepOnly was told; empty: every stream
    std::deque<enginecommon::PacketPtr> pending_;  // read while seeking
    int readErrors_ = 0;
    int corruptPackets_ = 0;
    bool keyAtSeek_ = true;
    int64_t dataStart_ = -1;  // the byte a file's data begin at (-1: not a plain file)
    bool sought_ = false;     // seek() moved reading off the start
    bool packetMet_ = false;  // the demuxer gave a packet
    bool dataChecked_ = false;                            // refuseUnreadableData ran
    std::vector<enginedvd::ChapterStart> chapterStarts_;  // a DVD title's chapters
    StreamLengths lengths_;
    // By stream index: the presentation times of an AVI's reordered
    // pictures (null for every other stream).
    std::vector<std::unique_ptr<ShownTimes>> shown_;
    std::unique_ptr<AviIndex> aviIndex_;       // an AVI's index, held against its packets
    std::unique_ptr<SourceSnapshot> snapshot_;  // a plain file as it was opened
};

}  // namespace kovrane
