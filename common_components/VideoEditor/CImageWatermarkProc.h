// CImageWatermarkProc: the picture (or video) watermark of the editor's
// output preview. It does no pixel work itself: the AV manager's layer
// compositor ("VideoComposite", IAVComposite) holds the file as a layer and
// draws it, the code the converter draws the output's watermark with, so
// the preview shows what the output will be. This class keeps that layer in
// step with the editor's values and with the frame times: the layer is made
// on the first frame that needs it, its place and size updated on every
// frame, replaced when the file changes, and a video layer is sought when
// the playback jumps (back, or more than 5 s ahead).
//
// Ownership: the AV manager is borrowed and must outlive the object; the
// compositor is owned. Frames handed back belong to the compositor and stay
// valid until its next call.
//
// Threads: the editor's per-frame pipeline calls the setters and ProcFrame
// from the player's video thread; nothing else touches the object but its
// construction and destruction in the GUI thread.
//
// Failures: nothing throws. A file the compositor cannot show (missing,
// unreadable, not a picture) leaves the frames unchanged; GetFailure tells
// why until another file is set.
#pragma once

#include <cstdint>
#include <string>

namespace AVBased {
class IAVComposite;
class IAVFrameProc;
class IAVManager;
class IRawVideoFrame;
struct OverlayItemInfo;
}  // namespace AVBased

class CImageWatermarkProc {
public:
    // Seeks a video layer when the frame time jumps ahead by more than this.
    static constexpr uint32_t kSeekAheadMs = 5000;

    explicit CImageWatermarkProc(AVBased::IAVManager* manager);
    ~CImageWatermarkProc();
    CImageWatermarkProc(const CImageWatermarkProc&) = delete;
    CImageWatermarkProc& operator=(const CImageWatermarkProc&) = delete;

    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    // UTF-8 path of a picture or video file.
    void SetPath(const char* path) { m_strPath = path != nullptr ? path : ""; }
    // The frame's place in the layer's coordinates (the editor passes 0, 0).
    void SetFramePosition(int16_t x, int16_t y) {
        m_nFrameX = x;
        m_nFrameY = y;
    }
    void SetLeft(int16_t left) { m_nLeft = left; }
    void SetTop(int16_t top) { m_nTop = top; }
    void SetWidth(uint16_t width) { m_nWidth = width; }
    void SetHeight(uint16_t height) { m_nHeight = height; }

    // Draws the file over frame; afterwards frame designates the composed
    // frame. Nothing happens while disabled, without a path, or when the
    // file cannot be shown.
    void ProcFrame(AVBased::IRawVideoFrame*& frame);
    // The same, drawn into the caller's frame itself.
    void ProcFrameInPlace(AVBased::IRawVideoFrame*& frame);

    // Why the current path cannot be shown ("" when it can, or none is set).
    const std::string& GetFailure() const { return m_strFailure; }
    // Whether the compositor can show the file at path (UTF-8); reason gets
    // why not. The editor checks a chosen file with it.
    static bool CheckFile(AVBased::IAVManager* manager, const std::string& path,
                          std::string* reason);

private:
    AVBased::OverlayItemInfo layerRecord() const;
    bool prepareLayer(uint32_t time);
    void procFrame(AVBased::IRawVideoFrame*& frame, bool inPlace);

    AVBased::IAVManager* m_pManager;
    AVBased::IAVFrameProc* m_pCompositor = nullptr;
    bool m_bEnabled = false;
    std::string m_strPath;
    std::string m_strLoadedPath;
    int m_nLayerId = -1;
    int16_t m_nFrameX = 0;
    int16_t m_nFrameY = 0;
    int16_t m_nLeft = 0;
    int16_t m_nTop = 0;
    uint16_t m_nWidth = 64;
    uint16_t m_nHeight = 64;
    uint32_t m_nLastFrameTime = 0;
    // The path that could not be shown and why; it is not tried again
    // until the path changes.
    std::string m_strFailedPath;
    std::string m_strFailure;
};
