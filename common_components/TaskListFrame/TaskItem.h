// TaskItem: one node of the task tree. The same class is the invisible root
// of the task list model (kind 1), a top-level task (a media file, a DVD, a
// Blu-ray disc) and the titles, chapters and stream files below a disc task.
// Every item carries what the task list shows in its five columns, its check
// state, the flags that allow preview, seeking and editing, its place in time
// inside its source, the path the media library opens for it, and every edit
// setting of the task. The task-kind classes (VideoItem, ...) derive from it
// and add the media source.
//
// Ownership: an item owns the items in its children list and deletes them
// with itself. Items taken out (Take*) are recorded in a detached list but
// never deleted by the item; whoever took them out owns them. Construction
// only sets the parent pointer; the creator appends the item (AppendChild).
// An item owns the per-stream records handed to AddStreamInfo.
//
// Nothing here throws or reports errors; rows outside the children answer
// null or false and change nothing. GUI thread only.
#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <cstdint>

class QCMultiStreamInfo;

// A crop rectangle as its four edges, in source pixels.
struct CropRectF {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

class TaskItem {
public:
    // Task kinds (GetKind).
    enum Kind {
        KIND_NEW = 0,
        KIND_ROOT = 1,
        KIND_VIDEO_FILE = 2,
        KIND_AUDIO_FILE = 3,  // a media file without a video stream
        KIND_DVD_DISC = 4,
        KIND_DVD_RESERVED = 5,
        KIND_DVD_TITLE = 6,
        KIND_DVD_CHAPTER = 7,
        KIND_BD_FILE_MODE_DISC = 8,
        KIND_BD_STREAM_FILE = 9,
        KIND_BD_TITLE_MODE_DISC = 10,
        KIND_BD_TITLE = 11,
        KIND_BD_CHAPTER = 12,
        KIND_VIDEO_FILE_13 = 13,
        KIND_VIDEO_FILE_14 = 14,
    };
    // Columns of the task list.
    enum Column {
        COLUMN_CHECK = 0,
        COLUMN_NAME = 1,
        COLUMN_DURATION = 2,
        COLUMN_TRIMMED_LENGTH = 3,
        COLUMN_DESTINATION = 4,
        COLUMN_COUNT = 5,
    };
    // Longest destination name SetData accepts, in UTF-16 units.
    static constexpr int kMaxDstNameLength = 255;

    // parent: the item above (null for the root); the item is not entered
    // into the parent's children.
    explicit TaskItem(TaskItem* parent);
    // Deletes the children (not the detached items) and the per-stream
    // records. The parent's children list is not touched.
    virtual ~TaskItem();
    TaskItem(const TaskItem&) = delete;
    TaskItem& operator=(const TaskItem&) = delete;

    // ---- Tree ---------------------------------------------------------------
    // Makes this item child's parent and appends child unless it already is
    // a child; child leaves the detached list.
    virtual void AppendChild(TaskItem* child);
    // Takes count children from row on out without deleting them (they go
    // to the detached list, their parent becomes null). False, with nothing
    // changed, when the range is not inside the children.
    virtual bool TakeChildren(int row, int count);
    // Takes child out without deleting it. False, with nothing changed, when
    // child is not one of the children.
    virtual bool TakeChild(TaskItem* child);
    // Null when row is outside the children.
    virtual TaskItem* Child(int row);
    virtual int ChildCount() const;
    virtual int ColumnCount() const;
    // Column 0 the check state (bool), 1 the task name, 2 the duration text,
    // 3 the trimmed-length text, 4 the destination name; invalid otherwise.
    virtual QVariant Data(int column) const;
    // A new destination name (whatever the column): refused (false, nothing
    // changed) when it holds one of / \ < > * ? : " | or is longer than
    // kMaxDstNameLength; otherwise it becomes the output name and the
    // destination name.
    virtual bool SetData(int column, const QVariant& value);
    // Position in the parent's children; 0 without a parent; -1 when the
    // parent does not list this item.
    virtual int Row() const;
    virtual TaskItem* Parent() const;
    // Touches no list.
    virtual void SetParent(TaskItem* parent);
    // True when item is this item or lies anywhere below it.
    virtual bool IsAncestorOf(TaskItem* item) const;
    // The same answer, found among the descendants.
    virtual bool ContainsItem(TaskItem* item);
    // Deletes count children from row on; false, with nothing changed, when
    // the range is not inside the children.
    virtual bool RemoveChildren(int row, int count);
    // Moves the child at from to position to; both must be rows (nothing
    // happens otherwise).
    virtual void MoveChild(int from, int to);
    // Null here; disc items answer their first checked child.
    virtual TaskItem* GetFirstCheckedChild();

    // ---- Identity, flags and list data ----------------------------------------
    // The output base name; the task name while it is empty.
    virtual QString GetOutputName() const;
    virtual void SetOutputName(const QString& name);
    virtual int GetKind() const;
    virtual void SetKind(int kind);
    // Kinds 2, 3, 13 and 14.
    virtual bool IsVideoFileKind() const;
    // Kinds 4 to 7.
    virtual bool IsDVDKind() const;
    // Kinds 8 to 12.
    virtual bool IsBDKind() const;
    // True here; media items answer whether a stream of that kind is chosen.
    virtual bool HasVideo() const;
    virtual bool HasAudio() const;
    virtual bool IsChecked() const;
    virtual void SetChecked(bool checked);
    // The item loaded in the preview player; the list draws it in bold.
    virtual bool IsPlaying() const;
    virtual void SetPlaying(bool playing);
    virtual bool IsSeekable() const;
    virtual void SetSeekable(bool seekable);
    virtual bool IsEditable() const;
    virtual void SetEditable(bool editable);
    virtual bool IsPreviewable() const;
    virtual void SetPreviewable(bool previewable);
    // Whether the list shows a check box for the item.
    virtual bool IsCheckable() const;
    virtual void SetCheckable(bool checkable);
    // Seconds from the start of the source.
    virtual double GetStartTime() const;
    virtual void SetStartTime(double seconds);
    // Seconds.
    virtual double GetDuration() const;
    virtual void SetDuration(double seconds);
    virtual QString GetTaskName() const;
    virtual void SetTaskName(const QString& name);
    // "%02d:%02d:%02d" texts.
    virtual QString GetDurationText() const;
    virtual void SetDurationText(const QString& text);
    virtual QString GetTrimmedLengthText() const;
    virtual void SetTrimmedLengthText(const QString& text);
    virtual QString GetTaskDstName() const;
    virtual void SetTaskDstName(const QString& name);
    // The output file the last batch was to write for the task (a full
    // path); empty before its first batch. The destination name may be
    // changed since (typed anew); this one stays with the file.
    QString GetWrittenOutputPath() const;
    void SetWrittenOutputPath(const QString& path);
    // What the media library opens: the media file, a DVD title path or a
    // Blu-ray edit timeline file.
    virtual QString GetTaskFullPath() const;
    virtual void SetTaskFullPath(const QString& path);

    // ---- Edit settings, first run ---------------------------------------------
    // The item only stores them; nothing is checked except that an image
    // watermark is never 0 pixels wide or high.
    // Milliseconds into the task; trim end -1 runs to the end.
    virtual int GetTrimStart() const;
    virtual void SetTrimStart(int ms);
    virtual int GetTrimEnd() const;
    virtual void SetTrimEnd(int ms);
    // The preview player's own trim values, kept unchanged.
    virtual int GetTrimStartFeature() const;
    virtual void SetTrimStartFeature(int value);
    virtual int GetTrimEndFeature() const;
    virtual void SetTrimEndFeature(int value);
    virtual CropRectF GetCropRect() const;
    virtual void SetCropRect(float left, float top, float right, float bottom);
    virtual void SetCropRectF(const CropRectF& rect);
    // Fit (true: keep the source aspect) or stretch.
    virtual bool IsCropKeepAspect() const;
    virtual void SetCropKeepAspect(bool keep);
    virtual bool IsMirror() const;
    virtual void SetMirror(bool mirror);
    virtual bool IsVerticalFlip() const;
    virtual void SetVerticalFlip(bool flip);
    virtual bool IsRotate90Dir1() const;
    virtual void SetRotate90Dir1(bool rotate);
    virtual bool IsRotate90Dir2() const;
    virtual void SetRotate90Dir2(bool rotate);
    virtual bool IsImageWatermarkEnabled() const;
    virtual void SetImageWatermarkEnabled(bool enabled);
    virtual QString GetImageWatermarkPath() const;
    virtual void SetImageWatermarkPath(const QString& path);
    virtual int16_t GetImageWatermarkLeft() const;
    virtual void SetImageWatermarkLeft(int16_t left);
    virtual int16_t GetImageWatermarkTop() const;
    virtual void SetImageWatermarkTop(int16_t top);
    // A width or height of 0 is stored as the default size instead.
    virtual uint16_t GetImageWatermarkWidth() const;
    virtual void SetImageWatermarkWidth(uint16_t width);
    virtual uint16_t GetImageWatermarkHeight() const;
    virtual void SetImageWatermarkHeight(uint16_t height);
    virtual bool IsTextWatermarkEnabled() const;
    virtual void SetTextWatermarkEnabled(bool enabled);
    virtual QString GetTextWatermarkText() const;
    virtual void SetTextWatermarkText(const QString& text);
    virtual int16_t GetTextWatermarkLeft() const;
    virtual void SetTextWatermarkLeft(int16_t left);
    virtual int16_t GetTextWatermarkTop() const;
    virtual void SetTextWatermarkTop(int16_t top);
    virtual int GetTextWatermarkFontSize() const;
    virtual void SetTextWatermarkFontSize(int points);
    // Colour channels 0..255.
    virtual int GetTextWatermarkAlpha() const;
    virtual void SetTextWatermarkAlpha(int alpha);
    virtual int GetTextWatermarkRed() const;
    virtual void SetTextWatermarkRed(int red);
    virtual int GetTextWatermarkGreen() const;
    virtual void SetTextWatermarkGreen(int green);
    virtual int GetTextWatermarkBlue() const;
    virtual void SetTextWatermarkBlue(int blue);
    // Font style flags, 0 or 1.
    virtual int GetTextWatermarkItalic() const;
    virtual void SetTextWatermarkItalic(int italic);
    virtual int GetTextWatermarkBold() const;
    virtual void SetTextWatermarkBold(int bold);
    virtual int GetTextWatermarkUnderline() const;
    virtual void SetTextWatermarkUnderline(int underline);
    virtual void SetTextWatermarkStrikeout(int strikeout);
    virtual QString GetTextWatermarkFontFamily() const;
    virtual void SetTextWatermarkFontFamily(const QString& family);
    virtual QString GetAudioReplaceFile() const;
    virtual void SetAudioReplaceFile(const QString& path);
    virtual bool IsAudioReplace() const;
    virtual void SetAudioReplace(bool replace);
    virtual bool IsAudioRemove() const;
    virtual void SetAudioRemove(bool remove);
    virtual bool IsAudioReplaceLoop() const;
    virtual void SetAudioReplaceLoop(bool loop);
    virtual bool IsAudioEditEnabled() const;
    virtual void SetAudioEditEnabled(bool enabled);
    virtual bool IsAudioFadeEnabled() const;
    virtual void SetAudioFadeEnabled(bool enabled);
    // Whole seconds.
    virtual int GetAudioFadeIn() const;
    virtual void SetAudioFadeIn(int seconds);
    virtual int GetAudioFadeOut() const;
    virtual void SetAudioFadeOut(int seconds);
    // Level factor; 1.0 leaves the level unchanged.
    virtual double GetAudioVolume() const;
    virtual void SetAudioVolume(double volume);
    // 0 leaves the picture unchanged.
    virtual int GetBrightness() const;
    virtual void SetBrightness(int value);
    virtual int GetContrast() const;
    virtual void SetContrast(int value);
    virtual int GetSaturation() const;
    virtual void SetSaturation(int value);
    virtual bool IsDeinterlace() const;
    virtual void SetDeinterlace(bool deinterlace);
    virtual int Get3DDepth() const;
    virtual void Set3DDepth(int depth);
    // 0 none; otherwise the editor's 3D output kind.
    virtual int Get3DType() const;
    virtual void Set3DType(int type);
    // 0 none, 1 gauss blur, 2 laplacian sharpen, 3 gray, 4 flip colour,
    // 5 invert, 6 aged film.
    virtual int GetEffectId() const;
    virtual void SetEffectId(int id);

    // ---- Icon and expansion ---------------------------------------------------
    virtual void SetIcon(const QIcon& icon);
    virtual QIcon GetIcon() const;
    // The remembered expansion of the item's row.
    virtual void SetExpanded(bool expanded);
    virtual bool IsExpanded() const;

    // ---- Edit settings, second run --------------------------------------------
    virtual bool IsSubtitleEnabled() const;
    virtual void SetSubtitleEnabled(bool enabled);
    // A ".srt", ".ssa" or ".ass" file burnt into the picture.
    virtual QString GetSubtitleFile() const;
    virtual void SetSubtitleFile(const QString& path);
    virtual bool IsSplitEnabled() const;
    virtual void SetSplitEnabled(bool enabled);
    // "<from>-<to>" pieces made by the split dialog.
    virtual QStringList GetSplitSegments() const;
    virtual void SetSplitSegments(QStringList segments);
    // 0 by number of parts, 1 by time, 2 by size.
    virtual int GetSplitMode() const;
    virtual void SetSplitMode(int mode);
    virtual int GetSplitCount() const;
    virtual void SetSplitCount(int count);
    virtual QTime GetSplitTime() const;
    virtual void SetSplitTime(QTime time);
    // MiB per piece.
    virtual double GetSplitSize() const;
    virtual void SetSplitSize(int mib);
    virtual void ClearSplitSegments();
    virtual bool IsMultiStream() const;
    virtual void SetMultiStream(bool multiStream);
    virtual bool IsMergeTracks() const;
    virtual void SetMergeTracks(bool merge);
    virtual bool IsMergeTracksAvailable() const;
    virtual void SetMergeTracksAvailable(bool available);
    // Appends info to the per-stream settings; the item owns it from now on.
    // A null record is ignored.
    virtual void AddStreamInfo(QCMultiStreamInfo* info);

    // ---- Non-virtual ----------------------------------------------------------
    // "hh:mm:ss" of a length in seconds, each part cut towards zero (a
    // length under a second reads 00:00:00). The one rule of every length
    // shown: the list's duration and trimmed-length texts, the editor's
    // time, the properties.
    static QString LengthText(double seconds);
    // Appends every item below item to out, depth first in pre-order.
    static void CollectDescendants(TaskItem* item, QList<TaskItem*>& out);
    // Every item below this one (not the item itself).
    QList<TaskItem*> GetDescendants();
    // True when item or one of its descendants is checked; false for null.
    static bool HasCheckedItem(TaskItem* item);

    int GetTextWatermarkStrikeout() const;
    // A copy of the list; the records stay owned by the item.
    QList<QCMultiStreamInfo*> GetStreamInfoList() const;
    bool IsForceSubtitles() const { return m_bForceSubtitles; }
    bool IsFullDiscCopy() const { return m_bFullDiscCopy; }
    void SetFullDiscCopy(bool fullDiscCopy) { m_bFullDiscCopy = fullDiscCopy; }
    void SetSourceVideoWidth(double width) { m_dSourceVideoWidth = width; }
    void SetSourceVideoHeight(double height) { m_dSourceVideoHeight = height; }
    // The shape of the video's pixels, width to height (1 for square; a
    // value not above 0 counts as square): the frame size counts pixels,
    // the picture is seen this much wider.
    void SetSourcePixelAspect(double aspect) { m_dSourcePixelAspect = aspect > 0 ? aspect : 1.0; }
    double GetSourcePixelAspect() const { return m_dSourcePixelAspect; }
    // The width the picture is seen at, its pixels counted square.
    double GetSourceShownWidth() const { return m_dSourceVideoWidth * m_dSourcePixelAspect; }

    // Default image watermark size, stored instead of a width or height of 0.
    static constexpr uint16_t kDefaultWatermarkSize = 64;

private:
    int m_nKind = KIND_NEW;
    bool m_bExpanded = false;
    bool m_bSeekable = true;
    bool m_bEditable = true;
    bool m_bPreviewable = true;
    bool m_bChecked = true;
    bool m_bPlaying = false;
    bool m_bCheckable = true;

public:
    // The subtitle stream the source locator names carries the forced bit.
    bool m_bForceSubtitles = false;
    // Set by the disc import on a disc root; disc items copy it from their
    // parent.
    bool m_bFullDiscCopy = false;

private:
    double m_dStartTime = 0.0;
    double m_dDuration = 0.0;

public:
    // Frame size of the task's video, written by the importers.
    double m_dSourceVideoWidth = 0.0;
    double m_dSourceVideoHeight = 0.0;

private:
    double m_dSourcePixelAspect = 1.0;
    QString m_strOutputName;
    QString m_strTaskName;
    // How m_strTaskName was made, while it is the name made so.
    QString m_strDurationText;
    QString m_strTrimmedLengthText;
    QString m_strTaskDstName;
    QString m_strWrittenOutputPath;
    QString m_strTaskFullPath;
    QIcon m_icon;

    // Edit settings, first block.
    int m_nTrimStart = 0;
    int m_nTrimEnd = -1;
    int m_nTrimStartFeature = 0;
    int m_nTrimEndFeature = 0;
    CropRectF m_cropRect;
    bool m_bCropKeepAspect = true;
    bool m_bMirror = false;
    bool m_bVerticalFlip = false;
    bool m_bRotate90Dir1 = false;
    bool m_bRotate90Dir2 = false;
    bool m_bImageWatermark = false;
    int16_t m_nImageWatermarkLeft = 0;
    int16_t m_nImageWatermarkTop = 0;
    uint16_t m_nImageWatermarkWidth = kDefaultWatermarkSize;
    uint16_t m_nImageWatermarkHeight = kDefaultWatermarkSize;
    QString m_strImageWatermarkPath;
    bool m_bTextWatermark = false;
    QString m_strTextWatermarkText;
    int16_t m_nTextWatermarkLeft = 0;
    int16_t m_nTextWatermarkTop = 0;
    int m_nTextWatermarkFontSize = 36;
    int m_nTextWatermarkAlpha = 255;
    int m_nTextWatermarkRed = 0;
    int m_nTextWatermarkGreen = 255;
    int m_nTextWatermarkBlue = 0;
    QString m_strTextWatermarkFontFamily;
    int m_nTextWatermarkItalic = 0;
    int m_nTextWatermarkBold = 0;
    int m_nTextWatermarkUnderline = 0;
    int m_nTextWatermarkStrikeout = 0;
    bool m_bAudioEdit = false;
    bool m_bAudioReplace = false;
    bool m_bAudioRemove = false;
    bool m_bAudioReplaceLoop = true;
    bool m_bAudioFade = false;
    int m_nAudioFadeIn = 0;
    int m_nAudioFadeOut = 0;
    double m_dAudioVolume = 1.0;
    QString m_strAudioReplaceFile;
    int m_nBrightness = 0;
    int m_nContrast = 0;
    int m_nSaturation = 0;
    int m_n3DDepth = 80;
    int m_n3DType = 0;
    bool m_bDeinterlace = true;
    int m_nEffectId = 0;
    bool m_bSubtitle = false;
    QString m_strSubtitleFile;
    QStringList m_splitSegments;
    int m_nSplitMode = 0;
    bool m_bSplit = false;
    int m_nSplitCount = 2;
    QTime m_splitTime;
    int m_nSplitSize = 0;

    TaskItem* m_pParent;
    QList<TaskItem*> m_children;
    QList<TaskItem*> m_detachedChildren;

    // Edit settings, second block.
    bool m_bMultiStream = false;
    bool m_bMergeTracks = false;
    bool m_bMergeTracksAvailable = false;
    QList<QCMultiStreamInfo*> m_streamInfos;

};
