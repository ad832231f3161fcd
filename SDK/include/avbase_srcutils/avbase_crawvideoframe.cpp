/*
 * Turns a pixel format and a picture size into plane descriptors by a table of layout rules, and
 * serves those planes with an optional cut at the right and bottom edge. A frame describes memory
 * that its creator attaches through GetPlaneDesc; Clone gathers the planes into one aligned block
 * that the copy owns. The cut leaves the stored planes alone and is applied when GetSize and
 * GetPlane are asked. CopyRawVideoFrame works through the frame interface alone: it checks two
 * existing frames against each other, then copies attributes and visible lines, turning the
 * picture over when their line orders differ.
 */
#include "avbase_crawvideoframe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "AVBased/image.h"
#include "BaseException.h"

namespace AVBased {

namespace {

// One plane of a layout row: line bytes = width * num / den, lines = height
// >> lineShift (no lines when lineShift is -1), and bytes per pixels.
struct PlaneRule {
    // With num 1 and den 2 a width of 1920 gives lines of 960 bytes.
    int num;
    int den;
    int lineShift;
    // bytes and pixels convert a right cut into bytes in GetPlane: with 4 bytes per 2 pixels,
    // cutting 6 pixels shortens the line by 12 bytes. Both are 0 for a plane that has no such
    // relation.
    uint16_t bytes;
    uint16_t pixels;
};

struct LayoutRule {
    bool packed;
    std::vector<PlaneRule> planes;
};

// Throws "Bad pixel format" for a format outside the table.
const LayoutRule& layoutOf(int pixelFormat) {
    // At 1920x1080 this gives one plane of 1920 bytes by 1080 lines and two of 960 bytes by 540
    // lines. The rules are built on first use and live until the program ends, so returning
    // references to them is fine.
    static const LayoutRule yuv420 = {false, {{1, 1, 0, 1, 1}, {1, 2, 1, 1, 2}, {1, 2, 1, 1, 2}}};
    static const LayoutRule yuv422 = {false, {{1, 1, 0, 1, 1}, {1, 2, 0, 1, 2}, {1, 2, 0, 1, 2}}};
    static const LayoutRule yuv444 = {false, {{1, 1, 0, 1, 1}, {1, 1, 0, 1, 1}, {1, 1, 0, 1, 1}}};
    static const LayoutRule yuv410 = {false, {{1, 1, 0, 1, 1}, {1, 4, 2, 1, 4}, {1, 4, 2, 1, 4}}};
    static const LayoutRule yuv411 = {false, {{1, 1, 0, 1, 1}, {1, 4, 0, 1, 4}, {1, 4, 0, 1, 4}}};
    // The second plane gets a descriptor, so it is counted and can carry a pointer, but it has no
    // line bytes and no lines and adds nothing to the sizes.
    static const LayoutRule pal8 = {false, {{1, 1, 0, 1, 1}, {0, 1, -1, 0, 0}}};
    // Here the second and third planes keep the full width and halve only the lines.
    static const LayoutRule yuv440 = {false, {{1, 1, 0, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}}};
    static const LayoutRule yuva420 = {
        false, {{1, 1, 0, 1, 1}, {1, 2, 1, 1, 2}, {1, 2, 1, 1, 2}, {1, 1, 0, 1, 1}}};
    static const LayoutRule yuva444 = {
        false, {{1, 1, 0, 1, 1}, {1, 1, 0, 1, 1}, {1, 1, 0, 1, 1}, {1, 1, 0, 1, 1}}};
    static const LayoutRule packed422 = {true, {{2, 1, 0, 4, 2}}};
    static const LayoutRule packed24 = {true, {{3, 1, 0, 3, 1}}};
    static const LayoutRule gray8 = {true, {{1, 1, 0, 1, 1}}};
    static const LayoutRule mono = {true, {{1, 8, 0, 1, 8}}};
    // Six bytes hold four pixels, so a width of 720 gives 1080 bytes per line.
    static const LayoutRule packed411 = {true, {{6, 4, 0, 6, 4}}};
    static const LayoutRule packed32 = {true, {{4, 1, 0, 4, 1}}};
    static const LayoutRule packed48 = {true, {{6, 1, 0, 6, 1}}};
    static const LayoutRule packed16 = {true, {{2, 1, 0, 2, 1}}};

    switch (pixelFormat) {
        case PIXEL_FORMAT_YUV420P:
        case PIXEL_FORMAT_YUVJ420P:
        case PIXEL_FORMAT_YV12:
            return yuv420;
        case PIXEL_FORMAT_YUV422P:
        case PIXEL_FORMAT_YUVJ422P:
        case PIXEL_FORMAT_YV16:
            return yuv422;
        case PIXEL_FORMAT_YUV444P:
        case PIXEL_FORMAT_YUVJ444P:
            return yuv444;
        case PIXEL_FORMAT_YUV410P:
            return yuv410;
        case PIXEL_FORMAT_YUV411P:
            return yuv411;
        case PIXEL_FORMAT_PAL8:
            return pal8;
        case PIXEL_FORMAT_YUV440P:
            return yuv440;
        case PIXEL_FORMAT_YUVA420P:
            return yuva420;
        case PIXEL_FORMAT_YUVA444P:
            return yuva444;
        case PIXEL_FORMAT_YUYV422:
        case PIXEL_FORMAT_UYVY422:
            return packed422;
        case PIXEL_FORMAT_RGB24:
        case PIXEL_FORMAT_BGR24:
            return packed24;
        case PIXEL_FORMAT_GRAY8:
            return gray8;
        case PIXEL_FORMAT_MONOWHITE:
        case PIXEL_FORMAT_MONOBLACK:
            return mono;
        case PIXEL_FORMAT_UYYVYY411:
            return packed411;
        case PIXEL_FORMAT_ARGB:
        case PIXEL_FORMAT_RGBA:
        case PIXEL_FORMAT_ABGR:
        case PIXEL_FORMAT_RGB32:
            return packed32;
        case PIXEL_FORMAT_RGB48BE:
        case PIXEL_FORMAT_RGB48LE:
            return packed48;
        default:
            // Relies on the order of the enumeration: each format numbered between these two must
            // take two bytes per pixel.
            if (pixelFormat >= PIXEL_FORMAT_RGB565BE && pixelFormat <= PIXEL_FORMAT_BGR555LE) {
                return packed16;
            }
            TARVO_THROW(ERR_BAD_PARAM, "Bad pixel format");
    }
}

// The shift drops any remainder: 1081 lines at shift 1 give 540.
int linesOf(int height, int lineShift) {
    return lineShift < 0 ? 0 : (height >> lineShift);
}

int lineBytesOf(int width, const PlaneRule& rule) {
    // Multiplies in 64 bits so that a large width can't overflow before the division, which rounds
    // down.
    return static_cast<int>(static_cast<int64_t>(width) * rule.num / rule.den);
}

constexpr size_t CLONE_ALIGNMENT = 16;
// Sizes the fixed arrays in cloneFrame. The layouts with a fourth plane use all of it, so a layout
// with more planes needs a larger value here.
constexpr int MAX_CLONED_PLANES = 4;

}  // namespace

void CRawVideoFrame::BufferDeleter::operator()(unsigned char* block) const {
    // The block comes from aligned_alloc, which must be paired with free, not delete.
    std::free(block);
}

CRawVideoFrame::CRawVideoFrame(bool heap, int pixelFormat, int width, int height, bool topDown)
    : pixelFormat_(pixelFormat), width_(width), height_(height), topDown_(topDown), heap_(heap) {
    layOut(width, height);
}

CRawVideoFrame::~CRawVideoFrame() {
    if (subset_ != nullptr) {
        // subset_ is a clone this frame made or was given by cloneFrame, so it is owned here.
        subset_->Release();
    }
}

// Builds the new descriptors aside and swaps them in at the end, so a bad size or format throws
// with the old layout intact.
void CRawVideoFrame::layOut(int width, int height) {
    if (width < 0 || height < 0) {
        TARVO_THROW(ERR_BAD_PARAM, "Bad param");
    }
    const LayoutRule& rule = layoutOf(pixelFormat_);
    // True on a resize, where the format stays the same: data pointers and pitches are carried
    // over and only the derived figures change. On construction the list is still empty.
    const bool keepDescriptors = planes_.size() == rule.planes.size();
    std::vector<VideoPlaneDesc> planes(rule.planes.size());
    std::vector<int> shifts(rule.planes.size());
    for (size_t i = 0; i < rule.planes.size(); ++i) {
        const PlaneRule& plane = rule.planes[i];
        if (keepDescriptors) {
            planes[i].data = planes_[i].data;
            planes[i].pitch = planes_[i].pitch;
        }
        planes[i].lineBytes = lineBytesOf(width, plane);
        planes[i].lines = linesOf(height, plane.lineShift);
        planes[i].bytes = plane.bytes;
        planes[i].pixels = plane.pixels;
        shifts[i] = plane.lineShift;
    }
    planes_.swap(planes);
    lineShifts_.swap(shifts);
    packed_ = rule.packed;
}

int CRawVideoFrame::GetPixelFormat() const {
    return pixelFormat_;
}

void CRawVideoFrame::GetSize(int* width, int* height) const {
    if (width != nullptr) {
        *width = width_ - rightCut_;
    }
    if (height != nullptr) {
        *height = height_ - bottomCut_;
    }
}

int CRawVideoFrame::GetTimeStamp() const {
    return timeStamp_;
}

void CRawVideoFrame::SetTimeStamp(int timeStamp) {
    timeStamp_ = timeStamp;
}

bool CRawVideoFrame::IsTopDown() const {
    return topDown_;
}

bool CRawVideoFrame::IsPacked() const {
    return packed_;
}

int CRawVideoFrame::GetPlaneCount() const {
    return static_cast<int>(planes_.size());
}

int CRawVideoFrame::GetBufferSize() const {
    // Counts whole lines including pitch padding and ignores the cut; the sum is kept in 64 bits
    // until the final conversion. GetPictureBytes counts only the line bytes.
    int64_t total = 0;
    for (const VideoPlaneDesc& plane : planes_) {
        total += static_cast<int64_t>(plane.pitch) * plane.lines;
    }
    return static_cast<int>(total);
}

// Lines of a plane left after the bottom cut, scaled by the plane's own shift. With height 1088
// and a cut of 8, a full plane gives 1080 lines; one with shift 1 has 544 lines, loses 544 - 540 =
// 4 and gives 540. A plane with a negative shift is not cut.
int CRawVideoFrame::visibleLines(int index) const {
    const VideoPlaneDesc& plane = planes_[index];
    if (bottomCut_ == 0) {
        return plane.lines;
    }
    const int shift = lineShifts_[index];
    const int cut = (shift < 0) ? 0 : plane.lines - linesOf(height_ - bottomCut_, shift);
    return plane.lines > cut ? plane.lines - cut : 0;
}

unsigned char* CRawVideoFrame::GetPlane(int index, int* lineBytes, int* pitch, int* lines) {
    // All three outputs are required; on refusal none of them is written.
    if (index < 0 || index >= GetPlaneCount() || lineBytes == nullptr || pitch == nullptr ||
        lines == nullptr) {
        return nullptr;
    }
    const VideoPlaneDesc& plane = planes_[index];
    int bytes = plane.lineBytes;
    // A plane with pixels 0 has no bytes-per-pixel relation, and the test also avoids dividing by
    // zero. For 1 byte per 2 pixels, a right cut of 16 takes off 8 bytes.
    if (rightCut_ != 0 && plane.pixels != 0) {
        bytes -= static_cast<int>(static_cast<int64_t>(rightCut_) * plane.bytes / plane.pixels);
    }
    const int visible = visibleLines(index);
    *lineBytes = bytes > 0 ? bytes : 0;
    *pitch = plane.pitch;
    *lines = visible;
    unsigned char* data = plane.data;
    // In a bottom-up frame the picture's last lines come first in memory, so the cut lines are
    // skipped by moving the start. With 544 lines, 540 visible and a pitch of 1024, data advances
    // by 4096 bytes. A top-down frame just reports fewer lines.
    if (data != nullptr && !topDown_ && visible < plane.lines) {
        data += static_cast<ptrdiff_t>(plane.pitch) * (plane.lines - visible);
    }
    return data;
}

double CRawVideoFrame::GetRealValue() const {
    return realValue_;
}

bool CRawVideoFrame::SetCut(int right, int bottom) {
    // At least one column and one line must remain. A refused cut leaves the previous one in
    // place, and an accepted one replaces it rather than adding to it.
    if (right < 0 || bottom < 0 || right >= width_ || bottom >= height_) {
        return false;
    }
    rightCut_ = right;
    bottomCut_ = bottom;
    return true;
}

void CRawVideoFrame::Release() {
    if (heap_) {
        delete this;
    }
}

int CRawVideoFrame::GetValueB() const {
    return valueB_;
}

void CRawVideoFrame::SetValueB(int value) {
    valueB_ = value;
}

int CRawVideoFrame::GetValuePair(int* second) const {
    if (second != nullptr) {
        *second = pairSecond_;
    }
    return pairFirst_;
}

void CRawVideoFrame::SetValuePair(int first, int second) {
    pairFirst_ = first;
    pairSecond_ = second;
}

IRawVideoFrame* CRawVideoFrame::Clone() {
    return TARVO_BOUNDARY(static_cast<IRawVideoFrame*>(nullptr), [this] { return cloneFrame(); });
}

IRawVideoFrame* CRawVideoFrame::cloneFrame() const {
    // Made with the heap flag, so Release deletes the clone. Until the end the unique_ptr destroys
    // it, with whatever it already holds, if a step throws.
    std::unique_ptr<CRawVideoFrame> copy(
        new CRawVideoFrame(true, pixelFormat_, width_, height_, topDown_));
    copy->timeStamp_ = timeStamp_;
    copy->packed_ = packed_;
    // Replaces the freshly computed descriptors, because the creator may have changed the source's
    // through GetPlaneDesc. The clone therefore keeps the source's pitch and line counts.
    copy->planes_ = planes_;
    copy->lineShifts_ = lineShifts_;
    copy->realValue_ = realValue_;
    copy->rightCut_ = rightCut_;
    copy->bottomCut_ = bottomCut_;
    copy->valueB_ = valueB_;
    copy->pairFirst_ = pairFirst_;
    copy->pairSecond_ = pairSecond_;
    copy->flagY_ = flagY_;
    copy->flagZ_ = flagZ_;
    copy->extraData_ = extraData_;
    copy->mvcValue_ = mvcValue_;
    if (subset_ != nullptr) {
        // Stored in the copy at once, so that its destructor releases the subset clone if a later
        // step throws.
        copy->subset_ = subset_->Clone();
        if (copy->subset_ == nullptr) {
            TARVO_THROW_LAST_ERROR("Clone of the subset frame failed");
        }
    }

    // One block; each plane starts on an aligned boundary of its own place.
    size_t sizes[MAX_CLONED_PLANES] = {};
    size_t offsets[MAX_CLONED_PLANES] = {};
    size_t total = 0;
    const int count = std::min(GetPlaneCount(), MAX_CLONED_PLANES);
    for (int i = 0; i < count; ++i) {
        const VideoPlaneDesc& plane = planes_[i];
        if (plane.lineBytes == 0) {
            continue;
        }
        // A negative value would turn into a huge size in the unsigned multiplication below.
        if (plane.pitch < 0 || plane.lines < 0) {
            TARVO_THROW(ERR_BAD_PARAM, "Bad param");
        }
        sizes[i] = static_cast<size_t>(plane.pitch) * static_cast<size_t>(plane.lines);
        offsets[i] = total;
        // Rounds each plane up to the alignment: 1000 bytes take (1000 + 15) / 16 * 16 = 1008.
        // This aligns the next offset and keeps total a multiple of 16, as aligned_alloc expects.
        total += (sizes[i] + CLONE_ALIGNMENT - 1) / CLONE_ALIGNMENT * CLONE_ALIGNMENT;
    }
    if (total != 0) {
        copy->buffer_.reset(
            static_cast<unsigned char*>(std::aligned_alloc(CLONE_ALIGNMENT, total)));
        if (!copy->buffer_) {
            TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
        }
    }
    for (int i = 0; i < count; ++i) {
        const VideoPlaneDesc& plane = planes_[i];
        if (plane.lineBytes == 0) {
            continue;
        }
        unsigned char* place = copy->buffer_.get() + offsets[i];
        // Copies whole lines with padding and without regard to the cut, so the copied cut values
        // and pitch still fit the new block.
        if (plane.data != nullptr && sizes[i] != 0) {
            AVBasedMemCopy(place, plane.data, sizes[i]);
            copy->planes_[i].data = place;
        } else {
            // Nothing was there to copy; the copy must not point at memory it
            // does not own.
            copy->planes_[i].data = (plane.data != nullptr) ? place : nullptr;
        }
    }
    return copy.release();
}

bool CRawVideoFrame::GetFlagX() const {
    return flagX_;
}

void CRawVideoFrame::SetFlagX(bool flag) {
    flagX_ = flag;
}

bool CRawVideoFrame::GetFlagY() const {
    return flagY_;
}

void CRawVideoFrame::SetFlagY(bool flag) {
    flagY_ = flag;
}

bool CRawVideoFrame::GetFlagZ() const {
    return flagZ_;
}

void CRawVideoFrame::SetFlagZ(bool flag) {
    flagZ_ = flag;
}

void CRawVideoFrame::SetExtraData(const void* data, int length) {
    // A null pointer leaves the stored bytes as they are; a non-null pointer with length 0 empties
    // them.
    if (data == nullptr || length < 0) {
        return;
    }
    // Growing the vector can throw; the boundary keeps that from leaving this interface call.
    TARVO_BOUNDARY_VOID([&] {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        extraData_.assign(bytes, bytes + length);
    });
}

// Hands out the frame's own bytes, not a copy; the pointer holds until the next SetExtraData or
// the end of the frame. Without extra data the result is null and 0.
void CRawVideoFrame::GetExtraData(void** data, int* length) {
    if (data == nullptr || length == nullptr) {
        return;
    }
    *data = extraData_.empty() ? nullptr : extraData_.data();
    *length = static_cast<int>(extraData_.size());
}

void* CRawVideoFrame::QueryInterface(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    if (std::strcmp(name, RAW_VIDEO_INTERFACE_RAW_VIDEO) == 0) {
        // The cast picks the base before the pointer becomes void, since each base may have its
        // own address. A caller must cast back to exactly the type that belongs to the name.
        return static_cast<IRawVideoFrame*>(this);
    }
    if (std::strcmp(name, RAW_VIDEO_INTERFACE_MVC) == 0) {
        return static_cast<IMVCRawVideoFrame*>(this);
    }
    if (std::strcmp(name, RAW_VIDEO_INTERFACE_SUBSET) == 0) {
        // Still owned by this frame, and null when no subset was set.
        return subset_;
    }
    return nullptr;
}

bool CRawVideoFrame::SetMVCValue(int value) {
    mvcValue_ = value;
    return true;
}

int CRawVideoFrame::GetMVCValue() const {
    return mvcValue_;
}

VideoPlaneDesc* CRawVideoFrame::GetPlaneDesc(int index) {
    if (index < 0 || index >= GetPlaneCount()) {
        TARVO_THROW(ERR_BAD_INDEX, "Bad index");
    }
    // Points into the plane list, which a resize to another size replaces; fetch it again
    // afterwards.
    return &planes_[index];
}

void CRawVideoFrame::Resize(int width, int height) {
    // Any cut is dropped, even when the size stays the same.
    rightCut_ = 0;
    bottomCut_ = 0;
    if (width == width_ && height == height_) {
        return;
    }
    // Comes before the new size is stored, so a throw leaves width and height matching the old
    // planes. No memory is allocated or moved: planes keep their data and pitch, and the creator
    // must see that these suit the new size.
    layOut(width, height);
    width_ = width;
    height_ = height;
}

void CRawVideoFrame::SetSubsetFrame(IRawVideoFrame* frame) {
    if (frame == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    // Cloning before the release keeps the old subset when cloning fails, and allows passing the
    // current subset frame itself.
    IRawVideoFrame* copy = frame->Clone();
    if (copy == nullptr) {
        TARVO_THROW_LAST_ERROR("Clone of the subset frame failed");
    }
    if (subset_ != nullptr) {
        subset_->Release();
    }
    subset_ = copy;
}

// Bytes of the picture without pitch padding, the cut not considered: YUV420P at 1920x1080 gives
// 2073600 + 2 * 518400 = 3110400.
int CRawVideoFrame::GetPictureBytes() const {
    int64_t total = 0;
    for (const VideoPlaneDesc& plane : planes_) {
        total += static_cast<int64_t>(plane.lineBytes) * plane.lines;
    }
    return static_cast<int>(total);
}

namespace {

void copyPictureAndAttributes(IRawVideoFrame* destination, IRawVideoFrame* source) {
    if (destination == nullptr || source == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    if (destination->GetPixelFormat() != source->GetPixelFormat()) {
        TARVO_THROW(ERR_UNEXPECTED, "pixel format not match");
    }
    int sourceWidth = 0;
    int sourceHeight = 0;
    int destinationWidth = 0;
    int destinationHeight = 0;
    // For frames of this class these are the sizes after the cut, so a 1088-line frame cut by 8
    // matches a 1080-line one.
    source->GetSize(&sourceWidth, &sourceHeight);
    destination->GetSize(&destinationWidth, &destinationHeight);
    if (sourceWidth != destinationWidth || sourceHeight != destinationHeight) {
        TARVO_THROW(ERR_UNEXPECTED, "dimension not match");
    }

    // Check every plane before anything is written.
    struct PlaneCopy {
        unsigned char* from;
        int fromPitch;
        unsigned char* to;
        int toPitch;
        int lineBytes;
        int lines;
        int toLines;
    };
    std::vector<PlaneCopy> copies;
    const int planes = source->GetPlaneCount();
    // The destination may have more planes than the source; the extra ones are left alone.
    if (destination->GetPlaneCount() < planes) {
        TARVO_THROW(ERR_BUFFER_TOO_SMALL, "Dest buffer is not enough");
    }
    for (int i = 0; i < planes; ++i) {
        PlaneCopy copy{};
        int toLineBytes = 0;
        copy.from = source->GetPlane(i, &copy.lineBytes, &copy.fromPitch, &copy.lines);
        copy.to = destination->GetPlane(i, &toLineBytes, &copy.toPitch, &copy.toLines);
        // Tested before the pointers, so a plane without lines or line bytes may have no data. The
        // zero-initialized record also makes a plane that GetPlane refuses end up here.
        if (copy.lineBytes <= 0 || copy.lines <= 0) {
            continue;
        }
        if (copy.from == nullptr || copy.to == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        // A larger destination plane is accepted; only the source's bytes and lines are written to
        // it.
        if (toLineBytes < copy.lineBytes || copy.toLines < copy.lines) {
            TARVO_THROW(ERR_BUFFER_TOO_SMALL, "Dest buffer is not enough");
        }
        copies.push_back(copy);
    }

    // The checks above have passed by now, so a mismatch leaves the destination unchanged.
    destination->SetTimeStamp(source->GetTimeStamp());
    destination->SetFlagY(source->GetFlagY());
    auto* sourceMvc =
        static_cast<IMVCRawVideoFrame*>(source->QueryInterface(RAW_VIDEO_INTERFACE_MVC));
    auto* destinationMvc =
        static_cast<IMVCRawVideoFrame*>(destination->QueryInterface(RAW_VIDEO_INTERFACE_MVC));
    // The value is carried over only when both frames offer this interface; otherwise it is
    // skipped without an error.
    if (sourceMvc != nullptr && destinationMvc != nullptr) {
        destinationMvc->SetMVCValue(sourceMvc->GetMVCValue());
    }
    void* extra = nullptr;
    int extraLength = 0;
    source->GetExtraData(&extra, &extraLength);
    destination->SetExtraData(extra, extraLength);

    // Picture line r sits at memory line r of a top-down frame and at the
    // mirrored line of a bottom-up one.
    const bool sourceTopDown = source->IsTopDown();
    const bool destinationTopDown = destination->IsTopDown();
    for (const PlaneCopy& copy : copies) {
        for (int r = 0; r < copy.lines; ++r) {
            const int fromLine = sourceTopDown ? r : copy.lines - 1 - r;
            const int toLine = destinationTopDown ? r : copy.toLines - 1 - r;
            // Goes line by line because pitches and line orders may differ; only the visible bytes
            // are copied, so the destination's padding is kept. The offset is computed as
            // ptrdiff_t, which also allows a negative pitch.
            AVBasedMemCopy(copy.to + static_cast<ptrdiff_t>(toLine) * copy.toPitch,
                           copy.from + static_cast<ptrdiff_t>(fromLine) * copy.fromPitch,
                           static_cast<size_t>(copy.lineBytes));
        }
    }
}

}  // namespace

// A failed check or copy step is recorded in the thread's error object and gives false.
bool CopyRawVideoFrame(IRawVideoFrame* destination, IRawVideoFrame* source) {
    return TARVO_BOUNDARY(false, [&] {
        copyPictureAndAttributes(destination, source);
        return true;
    });
}

}  // namespace AVBased
