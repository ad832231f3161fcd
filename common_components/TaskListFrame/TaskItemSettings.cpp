/*
 * Holds the accessors for a task's edit settings: trimming, cropping, rotation, watermarks, audio,
 * picture, subtitles, splitting and streams. Each setter writes its own members and returns,
 * without a signal, so whoever changes a setting must also refresh what depends on it. Related
 * settings do not influence each other here; an enabling flag, for instance, leaves the values
 * beside it untouched. The exceptions to plain storing are the image watermark's size, where zero
 * is replaced, and the stream list, which refuses null and repeated pointers.
 */
#include "TaskItem.h"

#include "QCMultiStreamInfo.h"

// The edit settings are stored as given; their users decide what a value means.

int TaskItem::GetTrimStart() const {
    return m_nTrimStart;
}
// Takes milliseconds, unlike the audio fades, which take seconds. Start and end are not compared,
// so callers must keep them in order themselves.
void TaskItem::SetTrimStart(int ms) {
    m_nTrimStart = ms;
}
int TaskItem::GetTrimEnd() const {
    return m_nTrimEnd;
}
void TaskItem::SetTrimEnd(int ms) {
    m_nTrimEnd = ms;
}
int TaskItem::GetTrimStartFeature() const {
    return m_nTrimStartFeature;
}
// Kept apart from the trim start; setting one does not adjust the other.
void TaskItem::SetTrimStartFeature(int value) {
    m_nTrimStartFeature = value;
}
int TaskItem::GetTrimEndFeature() const {
    return m_nTrimEndFeature;
}
void TaskItem::SetTrimEndFeature(int value) {
    m_nTrimEndFeature = value;
}
bool TaskItem::IsCropKeepAspect() const {
    return m_bCropKeepAspect;
}
void TaskItem::SetCropKeepAspect(bool keep) {
    m_bCropKeepAspect = keep;
}
bool TaskItem::IsMirror() const {
    return m_bMirror;
}
void TaskItem::SetMirror(bool mirror) {
    m_bMirror = mirror;
}
bool TaskItem::IsVerticalFlip() const {
    return m_bVerticalFlip;
}
void TaskItem::SetVerticalFlip(bool flip) {
    m_bVerticalFlip = flip;
}
bool TaskItem::IsRotate90Dir1() const {
    return m_bRotate90Dir1;
}
// The two rotation flags are independent. Setting this one does not clear the other, so a caller
// that wants just one direction must reset the second itself.
void TaskItem::SetRotate90Dir1(bool rotate) {
    m_bRotate90Dir1 = rotate;
}
bool TaskItem::IsRotate90Dir2() const {
    return m_bRotate90Dir2;
}
void TaskItem::SetRotate90Dir2(bool rotate) {
    m_bRotate90Dir2 = rotate;
}
bool TaskItem::IsImageWatermarkEnabled() const {
    return m_bImageWatermark;
}
// Switching the watermark off keeps its path, position and size, so switching it on again restores
// the earlier setup.
void TaskItem::SetImageWatermarkEnabled(bool enabled) {
    m_bImageWatermark = enabled;
}
QString TaskItem::GetImageWatermarkPath() const {
    return m_strImageWatermarkPath;
}
void TaskItem::SetImageWatermarkPath(const QString& path) {
    m_strImageWatermarkPath = path;
}
int16_t TaskItem::GetImageWatermarkLeft() const {
    return m_nImageWatermarkLeft;
}
// A 16-bit signed value, so negative positions can be stored, down to -32768. A larger int is
// narrowed at the call, before this method sees it.
void TaskItem::SetImageWatermarkLeft(int16_t left) {
    m_nImageWatermarkLeft = left;
}
int16_t TaskItem::GetImageWatermarkTop() const {
    return m_nImageWatermarkTop;
}
void TaskItem::SetImageWatermarkTop(int16_t top) {
    m_nImageWatermarkTop = top;
}
bool TaskItem::IsTextWatermarkEnabled() const {
    return m_bTextWatermark;
}
void TaskItem::SetTextWatermarkEnabled(bool enabled) {
    m_bTextWatermark = enabled;
}
QString TaskItem::GetTextWatermarkText() const {
    return m_strTextWatermarkText;
}
// Storing a text does not enable the watermark; that takes SetTextWatermarkEnabled.
void TaskItem::SetTextWatermarkText(const QString& text) {
    m_strTextWatermarkText = text;
}
int16_t TaskItem::GetTextWatermarkLeft() const {
    return m_nTextWatermarkLeft;
}
void TaskItem::SetTextWatermarkLeft(int16_t left) {
    m_nTextWatermarkLeft = left;
}
int16_t TaskItem::GetTextWatermarkTop() const {
    return m_nTextWatermarkTop;
}
void TaskItem::SetTextWatermarkTop(int16_t top) {
    m_nTextWatermarkTop = top;
}
int TaskItem::GetTextWatermarkFontSize() const {
    return m_nTextWatermarkFontSize;
}
// The size is taken in points, not pixels.
void TaskItem::SetTextWatermarkFontSize(int points) {
    m_nTextWatermarkFontSize = points;
}
int TaskItem::GetTextWatermarkAlpha() const {
    return m_nTextWatermarkAlpha;
}
// No range is enforced for alpha or for the three colour parts below, so a value outside the
// reader's range comes back from the getter unchanged.
void TaskItem::SetTextWatermarkAlpha(int alpha) {
    m_nTextWatermarkAlpha = alpha;
}
int TaskItem::GetTextWatermarkRed() const {
    return m_nTextWatermarkRed;
}
void TaskItem::SetTextWatermarkRed(int red) {
    m_nTextWatermarkRed = red;
}
int TaskItem::GetTextWatermarkGreen() const {
    return m_nTextWatermarkGreen;
}
void TaskItem::SetTextWatermarkGreen(int green) {
    m_nTextWatermarkGreen = green;
}
int TaskItem::GetTextWatermarkBlue() const {
    return m_nTextWatermarkBlue;
}
void TaskItem::SetTextWatermarkBlue(int blue) {
    m_nTextWatermarkBlue = blue;
}
int TaskItem::GetTextWatermarkItalic() const {
    return m_nTextWatermarkItalic;
}
// Italic, bold, underline and strikeout are ints, not bools. A value such as 2 is kept and
// returned as 2, so readers should not compare with 1 unless their writers store exactly that.
void TaskItem::SetTextWatermarkItalic(int italic) {
    m_nTextWatermarkItalic = italic;
}
int TaskItem::GetTextWatermarkBold() const {
    return m_nTextWatermarkBold;
}
void TaskItem::SetTextWatermarkBold(int bold) {
    m_nTextWatermarkBold = bold;
}
int TaskItem::GetTextWatermarkUnderline() const {
    return m_nTextWatermarkUnderline;
}
void TaskItem::SetTextWatermarkUnderline(int underline) {
    m_nTextWatermarkUnderline = underline;
}
void TaskItem::SetTextWatermarkStrikeout(int strikeout) {
    m_nTextWatermarkStrikeout = strikeout;
}
QString TaskItem::GetTextWatermarkFontFamily() const {
    return m_strTextWatermarkFontFamily;
}
void TaskItem::SetTextWatermarkFontFamily(const QString& family) {
    m_strTextWatermarkFontFamily = family;
}
QString TaskItem::GetAudioReplaceFile() const {
    return m_strAudioReplaceFile;
}
void TaskItem::SetAudioReplaceFile(const QString& path) {
    m_strAudioReplaceFile = path;
}
bool TaskItem::IsAudioReplace() const {
    return m_bAudioReplace;
}
// Replacing and removing the audio are separate flags and both can be true at once; which one wins
// is up to the code that reads them.
void TaskItem::SetAudioReplace(bool replace) {
    m_bAudioReplace = replace;
}
bool TaskItem::IsAudioRemove() const {
    return m_bAudioRemove;
}
void TaskItem::SetAudioRemove(bool remove) {
    m_bAudioRemove = remove;
}
bool TaskItem::IsAudioReplaceLoop() const {
    return m_bAudioReplaceLoop;
}
void TaskItem::SetAudioReplaceLoop(bool loop) {
    m_bAudioReplaceLoop = loop;
}
bool TaskItem::IsAudioEditEnabled() const {
    return m_bAudioEdit;
}
// Does not touch the fade, volume or replacement settings, which keep their values while editing
// is off.
void TaskItem::SetAudioEditEnabled(bool enabled) {
    m_bAudioEdit = enabled;
}
bool TaskItem::IsAudioFadeEnabled() const {
    return m_bAudioFade;
}
void TaskItem::SetAudioFadeEnabled(bool enabled) {
    m_bAudioFade = enabled;
}
int TaskItem::GetAudioFadeIn() const {
    return m_nAudioFadeIn;
}
// Whole seconds, so a fade of half a second cannot be expressed. The sum of both fades is not
// compared with the task's length.
void TaskItem::SetAudioFadeIn(int seconds) {
    m_nAudioFadeIn = seconds;
}
int TaskItem::GetAudioFadeOut() const {
    return m_nAudioFadeOut;
}
void TaskItem::SetAudioFadeOut(int seconds) {
    m_nAudioFadeOut = seconds;
}
double TaskItem::GetAudioVolume() const {
    return m_dAudioVolume;
}
void TaskItem::SetAudioVolume(double volume) {
    m_dAudioVolume = volume;
}
int TaskItem::GetBrightness() const {
    return m_nBrightness;
}
void TaskItem::SetBrightness(int value) {
    m_nBrightness = value;
}
int TaskItem::GetContrast() const {
    return m_nContrast;
}
void TaskItem::SetContrast(int value) {
    m_nContrast = value;
}
int TaskItem::GetSaturation() const {
    return m_nSaturation;
}
void TaskItem::SetSaturation(int value) {
    m_nSaturation = value;
}
bool TaskItem::IsDeinterlace() const {
    return m_bDeinterlace;
}
void TaskItem::SetDeinterlace(bool deinterlace) {
    m_bDeinterlace = deinterlace;
}
int TaskItem::Get3DDepth() const {
    return m_n3DDepth;
}
void TaskItem::Set3DDepth(int depth) {
    m_n3DDepth = depth;
}
int TaskItem::Get3DType() const {
    return m_n3DType;
}
void TaskItem::Set3DType(int type) {
    m_n3DType = type;
}
int TaskItem::GetEffectId() const {
    return m_nEffectId;
}
void TaskItem::SetEffectId(int id) {
    m_nEffectId = id;
}
bool TaskItem::IsSubtitleEnabled() const {
    return m_bSubtitle;
}
// The flag and the subtitle path are independent: the flag may be true while no file is set.
void TaskItem::SetSubtitleEnabled(bool enabled) {
    m_bSubtitle = enabled;
}
QString TaskItem::GetSubtitleFile() const {
    return m_strSubtitleFile;
}
void TaskItem::SetSubtitleFile(const QString& path) {
    m_strSubtitleFile = path;
}
bool TaskItem::IsSplitEnabled() const {
    return m_bSplit;
}
void TaskItem::SetSplitEnabled(bool enabled) {
    m_bSplit = enabled;
}
int TaskItem::GetSplitMode() const {
    return m_nSplitMode;
}
// Count, time, size and segments are stored side by side. Changing the mode clears none of them,
// so values from an earlier mode remain readable.
void TaskItem::SetSplitMode(int mode) {
    m_nSplitMode = mode;
}
int TaskItem::GetSplitCount() const {
    return m_nSplitCount;
}
void TaskItem::SetSplitCount(int count) {
    m_nSplitCount = count;
}
QTime TaskItem::GetSplitTime() const {
    return m_splitTime;
}
// A default-constructed QTime is null and is stored like any other value, so readers must be ready
// for an invalid time.
void TaskItem::SetSplitTime(QTime time) {
    m_splitTime = time;
}
bool TaskItem::IsMultiStream() const {
    return m_bMultiStream;
}
void TaskItem::SetMultiStream(bool multiStream) {
    m_bMultiStream = multiStream;
}
bool TaskItem::IsMergeTracks() const {
    return m_bMergeTracks;
}
// Does not consult IsMergeTracksAvailable; callers have to combine the two flags.
void TaskItem::SetMergeTracks(bool merge) {
    m_bMergeTracks = merge;
}
bool TaskItem::IsMergeTracksAvailable() const {
    return m_bMergeTracksAvailable;
}
void TaskItem::SetMergeTracksAvailable(bool available) {
    m_bMergeTracksAvailable = available;
}

CropRectF TaskItem::GetCropRect() const {
    return m_cropRect;
}
// Takes four edges, not a position with a size. Nothing checks that left lies before right or top
// before bottom.
void TaskItem::SetCropRect(float left, float top, float right, float bottom) {
    m_cropRect.left = left;
    m_cropRect.top = top;
    m_cropRect.right = right;
    m_cropRect.bottom = bottom;
}
void TaskItem::SetCropRectF(const CropRectF& rect) {
    m_cropRect = rect;
}

uint16_t TaskItem::GetImageWatermarkWidth() const {
    return m_nImageWatermarkWidth;
}
// Zero becomes kDefaultWatermarkSize, while 1 stays 1. An int of 65536 narrows to 0 at the call
// and therefore also ends up as the default.
void TaskItem::SetImageWatermarkWidth(uint16_t width) {
    m_nImageWatermarkWidth = width == 0 ? kDefaultWatermarkSize : width;
}
uint16_t TaskItem::GetImageWatermarkHeight() const {
    return m_nImageWatermarkHeight;
}
// Follows the same zero rule as the width, but each side is replaced separately, so a given width
// is kept when only the height is zero.
void TaskItem::SetImageWatermarkHeight(uint16_t height) {
    m_nImageWatermarkHeight = height == 0 ? kDefaultWatermarkSize : height;
}
int TaskItem::GetTextWatermarkStrikeout() const {
    return m_nTextWatermarkStrikeout;
}

QStringList TaskItem::GetSplitSegments() const {
    return m_splitSegments;
}
// Taken by value and moved into place, so a caller passing a temporary pays for no copy. The new
// list replaces the old one entirely.
void TaskItem::SetSplitSegments(QStringList segments) {
    m_splitSegments = std::move(segments);
}
// The member is an int, so the result never has a fraction: 700 set comes back as 700.0. No unit
// conversion takes place.
double TaskItem::GetSplitSize() const {
    return static_cast<double>(m_nSplitSize);
}
void TaskItem::SetSplitSize(int mib) {
    m_nSplitSize = mib;
}
// Empties only the list; the split flag and mode stay as they are.
void TaskItem::ClearSplitSegments() {
    m_splitSegments.clear();
}

void TaskItem::AddStreamInfo(QCMultiStreamInfo* info) {
    // Duplicates are recognised by address, not content: adding A, B and A again leaves A, B in
    // that order, while two equal but separate objects are both kept.
    if (info != nullptr && !m_streamInfos.contains(info)) {
        m_streamInfos.append(info);
    }
}
// The caller gets its own list, so appending to it does not affect the task, but the pointers lead
// to the same stream objects.
QList<QCMultiStreamInfo*> TaskItem::GetStreamInfoList() const {
    return m_streamInfos;
}
