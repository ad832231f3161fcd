// The program's uncompressed picture: a description of planes of a given
// pixel format and size. A constructed frame only describes memory its
// creator fills in (through GetPlaneDesc) and keeps; a frame made by Clone
// holds its own 16-byte aligned copy and is freed by its Release.
//
// Ownership: Release deletes the frame only when it was made with the heap
// flag (Clone always sets it); otherwise its creator deletes it. Plane memory
// a creator supplied is never freed by the frame. Extra data and the subset
// frame always belong to the frame.
//
// Threads: one thread at a time; nothing locks.
//
// Failures: the constructor and Resize throw CBaseException ERR_BAD_PARAM
// "Bad pixel format" for a format outside the layout table (and "Bad param"
// for a negative size); the interface operations never throw (Clone records
// its failure in the thread's error object and answers null).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AVBased/rawframe.h"

namespace AVBased {

// One plane of a frame. The creator of a frame sets data and pitch; the
// layout fields come from the pixel format and size.
struct VideoPlaneDesc {
    unsigned char* data = nullptr;
    int lineBytes = 0;  // bytes of picture in one line
    int pitch = 0;      // bytes from one line's start to the next
    int lines = 0;
    // A group of `pixels` pixels takes `bytes` bytes in this plane.
    uint16_t bytes = 0;
    uint16_t pixels = 0;
};

class CRawVideoFrame : public IRawVideoFrame, public IMVCRawVideoFrame {
public:
    CRawVideoFrame(bool heap, int pixelFormat, int width, int height, bool topDown);
    CRawVideoFrame(const CRawVideoFrame&) = delete;
    CRawVideoFrame& operator=(const CRawVideoFrame&) = delete;

    int GetPixelFormat() const override;
    void GetSize(int* width, int* height) const override;
    int GetTimeStamp() const override;
    void SetTimeStamp(int timeStamp) override;
    bool IsTopDown() const override;
    bool IsPacked() const override;
    int GetPlaneCount() const override;
    int GetBufferSize() const override;
    // The cuts are applied per plane: a bottom cut removes the plane's share
    // of the cut lines (half of them in a half-height chroma plane), never
    // more lines than the plane has.
    unsigned char* GetPlane(int index, int* lineBytes, int* pitch, int* lines) override;
    double GetRealValue() const override;
    bool SetCut(int right, int bottom) override;
    void Release() override;
    int GetValueB() const override;
    void SetValueB(int value) override;
    int GetValuePair(int* second) const override;
    void SetValuePair(int first, int second) override;
    IRawVideoFrame* Clone() override;
    bool GetFlagX() const override;
    void SetFlagX(bool flag) override;
    bool GetFlagY() const override;
    void SetFlagY(bool flag) override;
    bool GetFlagZ() const override;
    void SetFlagZ(bool flag) override;
    // A null data pointer or a negative length changes nothing; when memory
    // runs out the old data stays and the error object tells so.
    void SetExtraData(const void* data, int length) override;
    void GetExtraData(void** data, int* length) override;
    void* QueryInterface(const char* name) override;
    virtual ~CRawVideoFrame();

    bool SetMVCValue(int value) override;
    int GetMVCValue() const override;

    // The descriptor of plane index, writable. Throws ERR_BAD_INDEX for an
    // index outside the planes.
    VideoPlaneDesc* GetPlaneDesc(int index);
    // Clears both cuts; a new size recomputes the layout of the descriptors
    // (their data pointers and pitches stay).
    void Resize(int width, int height);
    // The subset frame becomes a clone of frame (not null; throws
    // ERR_BAD_POINTER). Throws the clone's failure.
    void SetSubsetFrame(IRawVideoFrame* frame);
    void SetTopDown(bool topDown) { topDown_ = topDown; }
    void SetRealValue(double value) { realValue_ = value; }
    // Sum over the planes of line bytes x lines.
    int GetPictureBytes() const;

private:
    // Frees the block with free (it comes from aligned_alloc).
    struct BufferDeleter {
        void operator()(unsigned char* block) const;
    };

    void layOut(int width, int height);
    int visibleLines(int index) const;
    IRawVideoFrame* cloneFrame() const;

    int pixelFormat_;
    int width_;
    int height_;
    int timeStamp_ = 0;
    bool topDown_;
    bool packed_ = true;
    bool flagX_ = true;
    bool heap_;
    bool flagZ_ = false;
    bool flagY_ = false;
    std::vector<VideoPlaneDesc> planes_;
    // Per plane: lines = height >> shift; -1 for a plane without lines.
    std::vector<int> lineShifts_;
    double realValue_ = 0.0;
    int rightCut_ = 0;
    int bottomCut_ = 0;
    int valueB_ = 1;
    int pairFirst_ = 1;
    int pairSecond_ = 0;
    std::unique_ptr<unsigned char, BufferDeleter> buffer_;
    std::vector<unsigned char> extraData_;
    int mvcValue_ = 0;
    IRawVideoFrame* subset_ = nullptr;
};

// Copies the picture and attributes of source into destination, which must
// have the same pixel format and size: time stamp, flag Y, the multi-view
// value (when both frames have one), extra data, then every plane line by
// line in picture order (so frames stored in opposite line orders copy
// right). Fails (false, error object set) with ERR_BAD_POINTER for a null
// frame or plane, ERR_UNEXPECTED "pixel format not match" / "dimension not
// match", ERR_BUFFER_TOO_SMALL "Dest buffer is not enough" when a destination
// plane is smaller than its source plane. Does not clear the error object on
// success.
bool CopyRawVideoFrame(IRawVideoFrame* destination, IRawVideoFrame* source);

}  // namespace AVBased
