// CEffectsProc: the picture adjustments of the editor's output preview:
// deinterlacing, brightness/contrast/saturation, one filter effect,
// flips, a quarter turn and the 2D-to-3D rendering. It does no pixel work
// itself: each step is a processing object of the AV manager
// (IAVManager::CreateAVProc), the same named effects the converter renders,
// so the preview shows what the output will be; deinterlacing uses the
// image deinterlacer of libmedabri.so.
//
// Ownership: the AV manager is borrowed and must outlive the object. The
// object owns every processing object and the deinterlacer it creates
// (lazily, on the first frame that needs them) and releases them when it
// is destroyed. Frames it hands back belong to the processor that made
// them and stay valid until that processor's next call or release.
//
// Threads: the setters run in the GUI thread, ProcFrame in the player's
// video thread; the values are guarded by a lock of the object's own and
// each frame works on one consistent set of them. Only the frame thread
// (and the destructor, after it) touches the processing objects.
//
// Failures: nothing throws. A step whose processor cannot be made or
// refuses the frame is left out (logged once per processor name); the
// frame goes on unchanged by it.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace AVBased {
class IAVFrameProc;
class IAVManager;
class IImageDeinterlace;
class IRawVideoFrame;
}  // namespace AVBased

// The processing-object name of a filter effect id (1 "simple_gauss_blur",
// 2 "simple_laplacian_sharpen", 3 "gray", 4 "flip_color", 5 "invert",
// 6 "aged_film"); null for 0 and any other id.
const char* GetEffectName(int id);

class CEffectsProc {
public:
    explicit CEffectsProc(AVBased::IAVManager* manager);
    ~CEffectsProc();
    CEffectsProc(const CEffectsProc&) = delete;
    CEffectsProc& operator=(const CEffectsProc&) = delete;

    // -100 .. 100; 0 leaves the picture as it is.
    void SetBrightness(double value);
    void SetContrast(double value);
    void SetSaturation(double value);
    // 0 none, 1 .. 6 (GetEffectName).
    void SetEffectId(int id);
    void SetDeinterlace(bool on);
    // 0 or 1.
    void SetMirror(int on);
    void SetVerticalFlip(int on);
    // 0 or 1; with both set the turn is to the left.
    void SetTurnLeft(int on);
    void SetTurnRight(int on);
    void Set3DEnabled(bool on);
    // 20 .. 100.
    void Set3DDepth(int depth);
    // 1 red/blue, 2 red/green.
    void Set3DType(int type);

    // Runs the enabled steps on frame in order (deinterlace, colour, effect,
    // flip, turn, 3D). The first step that runs makes a new frame, which
    // replaces frame; later steps change that frame in place (a step whose
    // result has another size, a quarter turn, makes a new frame again).
    // True when frame now designates a new frame, false when nothing ran
    // (frame untouched). A null frame: false.
    bool ProcFrame(AVBased::IRawVideoFrame*& frame);
    // The same steps entirely in place on the caller's frame (frame stays
    // the caller's); a step that cannot work in place is left out.
    void ProcFrameInPlace(AVBased::IRawVideoFrame*& frame);

private:
    struct Values {
        double brightness = 0.0;
        double contrast = 0.0;
        double saturation = 0.0;
        int effectId = 0;
        bool deinterlace = false;
        int mirror = 0;
        int vertical = 0;
        int turnLeft = 0;
        int turnRight = 0;
        bool enabled3D = false;
        int depth3D = 80;
        int type3D = 1;
    };
    struct Chain;

    Values values() const;
    // The processor in slot, made on first use; null when it cannot be made.
    AVBased::IAVFrameProc* processor(AVBased::IAVFrameProc*& slot, const char* name);
    AVBased::IAVFrameProc* effectProcessor(int effectId);
    AVBased::IImageDeinterlace* deinterlacer();
    void reportOnce(const std::string& what);
    void runSteps(const Values& v, Chain& chain);

    AVBased::IAVManager* m_pManager;
    mutable std::mutex m_valuesLock;
    Values m_values;

    AVBased::IAVFrameProc* m_pColorProc = nullptr;
    int m_nLoadedEffectId = 0;
    AVBased::IAVFrameProc* m_pEffectProc = nullptr;
    AVBased::IImageDeinterlace* m_pDeinterlacer = nullptr;
    AVBased::IAVFrameProc* m_pFlipProc = nullptr;
    AVBased::IAVFrameProc* m_pTurnProc = nullptr;
    AVBased::IAVFrameProc* m_p3DProc = nullptr;
    // Failures already logged, and the names that gave no processor.
    std::set<std::string> m_reported;
    std::set<std::string> m_unavailable;
};
