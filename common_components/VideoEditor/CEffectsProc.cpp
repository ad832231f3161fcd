/*
 * Turns a snapshot of the editor's settings into a fixed sequence of processing steps on one video
 * frame. The setters write into a shared settings record under a lock; a frame run copies that
 * record once, wraps the caller's frame pointer in a small state object and passes both through
 * the steps. Processing objects are created when a step first needs them and kept in member slots
 * for later frames, and names that failed are remembered so that they are not requested again. The
 * two public entry points differ in one flag, which decides whether a step may replace the
 * caller's frame or must write into it.
 */
#include "CEffectsProc.h"

#include <QByteArray>
#include <QDebug>

#include "AVBased/avmanager.h"
#include "AVBased/avproc.h"
#include "AVBased/image.h"
#include "TarvoRuntime.h"

namespace {

// The index is the effect id, so the order here must match the ids the callers use. Entry 0 is
// null to keep "no effect" out of the valid range.
const char* const kEffectNames[] = {
    nullptr,
    AVBased::AVPROC_GAUSS_BLUR,
    AVBased::AVPROC_LAPLACIAN_SHARPEN,
    AVBased::AVPROC_GRAY,
    AVBased::AVPROC_FLIP_COLOR,
    AVBased::AVPROC_INVERT,
    AVBased::AVPROC_AGED_FILM,
};
// Counts the null entry too: the value is 7, and the valid ids are 1 to 6.
constexpr int kEffectCount = sizeof kEffectNames / sizeof kEffectNames[0];
const char kDeinterlacerName[] = "deinterlacer";

// Property texts independent of the process locale, as the engine reads
// them.
QByteArray decimal3(double value) {
    // Plain notation with exactly three decimals, never an exponent: 12.5 becomes "12.500".
    return QByteArray::number(value, 'f', 3);
}

QByteArray integer(int value) {
    return QByteArray::number(value);
}

std::string lastError() {
    // A std::string must not be built from a null pointer, so a missing message becomes an empty
    // one.
    const char* message = GetTarvoException()->GetMessage();
    return message != nullptr ? message : "";
}

}  // namespace

const char* GetEffectName(int id) {
    // The range is tested before the table is indexed, so -1 or 7 gives null instead of reading
    // outside the array.
    return id > 0 && id < kEffectCount ? kEffectNames[id] : nullptr;
}

// The frame a run works on and whether it is already a frame of our own.
struct CEffectsProc::Chain {
    // A reference to the caller's own pointer: when a step stores a new frame here, the caller
    // sees it without any copying back.
    AVBased::IRawVideoFrame*& frame;
    bool inPlaceOnly;
    // Turns true once frame points to a processor's output. From then on steps may write into it,
    // and ProcFrame returns it as its result.
    bool made = false;

    Chain(AVBased::IRawVideoFrame*& f, bool inPlace) : frame(f), inPlaceOnly(inPlace) {}
};

CEffectsProc::CEffectsProc(AVBased::IAVManager* manager) : m_pManager(manager) {}

CEffectsProc::~CEffectsProc() {
    // The loop runs over the addresses of the members so that each slot itself can be set to null.
    // The deinterlacer has another type and is released separately below.
    for (AVBased::IAVFrameProc** slot :
         {&m_pColorProc, &m_pEffectProc, &m_pFlipProc, &m_pTurnProc, &m_p3DProc}) {
        if (*slot != nullptr) {
            (*slot)->Release();
            *slot = nullptr;
        }
    }
    if (m_pDeinterlacer != nullptr) {
        m_pDeinterlacer->Release();
        m_pDeinterlacer = nullptr;
    }
}

void CEffectsProc::SetBrightness(double value) {
    // The lock covers just the assignment. A frame already running works on its own copy, so a new
    // value shows from the next snapshot on; the other setters work the same way.
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.brightness = value;
}

void CEffectsProc::SetContrast(double value) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.contrast = value;
}

void CEffectsProc::SetSaturation(double value) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.saturation = value;
}

void CEffectsProc::SetEffectId(int id) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.effectId = id;
}

void CEffectsProc::SetDeinterlace(bool on) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.deinterlace = on;
}

void CEffectsProc::SetMirror(int on) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.mirror = on;
}

void CEffectsProc::SetVerticalFlip(int on) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.vertical = on;
}

void CEffectsProc::SetTurnLeft(int on) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.turnLeft = on;
}

void CEffectsProc::SetTurnRight(int on) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.turnRight = on;
}

void CEffectsProc::Set3DEnabled(bool on) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.enabled3D = on;
}

void CEffectsProc::Set3DDepth(int depth) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.depth3D = depth;
}

void CEffectsProc::Set3DType(int type) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    m_values.type3D = type;
}

CEffectsProc::Values CEffectsProc::values() const {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    // The copy is made while the lock is still held, because the guard is destroyed after the
    // return value has been built.
    return m_values;
}

void CEffectsProc::reportOnce(const std::string& what) {
    // The key is the whole message, so the same step is logged again if it fails with a different
    // error text. insert().second is true just for a text not seen before.
    if (m_reported.insert(what).second) {
        qWarning("%s: %s", Q_FUNC_INFO, what.c_str());
    }
}

AVBased::IAVFrameProc* CEffectsProc::processor(AVBased::IAVFrameProc*& slot, const char* name) {
    // Covers two cases: a filled slot is returned for reuse, and without a name or manager the
    // slot is still null here, so the caller gets null.
    if (slot != nullptr || name == nullptr || m_pManager == nullptr) {
        return slot;
    }
    // A name the manager refused once is not asked for on every frame.
    if (m_unavailable.count(name) != 0) {
        return nullptr;
    }
    slot = m_pManager->CreateAVProc(name);
    if (slot == nullptr) {
        // Remembered for the life of the object; later frames leave at the check above without
        // calling the manager.
        m_unavailable.insert(name);
        reportOnce(std::string("no processor \"") + name + "\": " + lastError());
    }
    return slot;
}

AVBased::IAVFrameProc* CEffectsProc::effectProcessor(int effectId) {
    // All filter effects share one slot, so a changed id must drop the old processor first, or
    // processor() would return it for the new name. Id 0 never gets here: going 2, 0, 2 reuses the
    // loaded processor, while 2, 3, 2 creates it anew.
    if (effectId != m_nLoadedEffectId) {
        if (m_pEffectProc != nullptr) {
            m_pEffectProc->Release();
            m_pEffectProc = nullptr;
        }
        m_nLoadedEffectId = effectId;
    }
    return processor(m_pEffectProc, GetEffectName(effectId));
}

AVBased::IImageDeinterlace* CEffectsProc::deinterlacer() {
    // Follows the same pattern as processor(), but the object comes from a free function and needs
    // no manager.
    if (m_pDeinterlacer == nullptr && m_unavailable.count(kDeinterlacerName) == 0) {
        m_pDeinterlacer = CreateImageDeinterlace();
        if (m_pDeinterlacer == nullptr) {
            m_unavailable.insert(kDeinterlacerName);
            reportOnce("no deinterlacer: " + lastError());
        }
    }
    return m_pDeinterlacer;
}

namespace {

// One step on the chain's frame: a new frame from the first step that runs,
// in place afterwards. A step whose result cannot replace the picture in
// place (another size) makes a new frame from the current one.
bool applyStep(AVBased::IAVFrameProc* proc, AVBased::IRawVideoFrame*& frame, bool inPlaceOnly,
               bool& made) {
    const AVBased::AVProcFrameOption option;
    // Writing in place is allowed when the caller asked for it or when the frame is already a
    // step's output. Otherwise the caller's picture must stay untouched and the step goes straight
    // to Process.
    if (inPlaceOnly || made) {
        if (proc->ProcessInPlace(&option, 0, frame)) {
            return true;
        }
        if (inPlaceOnly) {
            return false;
        }
    }
    AVBased::IRawVideoFrame* result = proc->Process(&option, 0, frame);
    // On failure neither frame nor made has changed, so the next step continues from the last good
    // picture.
    if (result == nullptr) {
        return false;
    }
    frame = result;
    made = true;
    return true;
}

}  // namespace

void CEffectsProc::runSteps(const Values& v, Chain& chain) {
    const auto apply = [&](AVBased::IAVFrameProc* proc, const char* name) {
        // A null processor needs no message here, since a failed creation was already reported
        // when it was tried.
        if (proc == nullptr) {
            return;
        }
        if (!applyStep(proc, chain.frame, chain.inPlaceOnly, chain.made)) {
            reportOnce(std::string("\"") + name + "\" refused a frame: " + lastError());
        }
    };

    if (v.deinterlace) {
        if (AVBased::IImageDeinterlace* d = deinterlacer()) {
            // This is the first step, so no frame has been made yet and the caller's flag alone
            // decides between the two calls. The deinterlacer has its own interface and cannot go
            // through applyStep.
            if (chain.inPlaceOnly) {
                if (!d->DeinterlaceInPlace(chain.frame)) {
                    reportOnce("deinterlacing refused a frame: " + lastError());
                }
            } else if (AVBased::IRawVideoFrame* result = d->Deinterlace(chain.frame)) {
                chain.frame = result;
                chain.made = true;
            } else {
                reportOnce("deinterlacing refused a frame: " + lastError());
            }
        }
    }
    // Exact comparison: any value the user set, however small, counts.
    if (v.brightness != 0.0 || v.contrast != 0.0 || v.saturation != 0.0) {
        if (AVBased::IAVFrameProc* p =
                processor(m_pColorProc, AVBased::AVPROC_BRIGHTNESS_CONTRAST)) {
            // All three values are sent, zeros included, because the processor is reused: if
            // brightness goes from 20 to 0 while contrast stays at 5, the "0.000" is what removes
            // the old brightness. The temporary byte arrays live until each call returns.
            p->SetProperty(AVBased::AVPROC_PROP_BRIGHTNESS, decimal3(v.brightness).constData());
            p->SetProperty(AVBased::AVPROC_PROP_CONTRAST, decimal3(v.contrast).constData());
            p->SetProperty(AVBased::AVPROC_PROP_SATURATION, decimal3(v.saturation).constData());
            apply(p, AVBased::AVPROC_BRIGHTNESS_CONTRAST);
        }
    }
    if (v.effectId != 0) {
        // For an id outside the table both arguments are null, and apply returns before it uses
        // the name.
        apply(effectProcessor(v.effectId), GetEffectName(v.effectId));
    }
    // The flip must stay ahead of the turn: mirroring a picture after a quarter turn gives a
    // different result from mirroring it before. Both flags are sent so that one switched off
    // since the last frame is reset.
    if (v.mirror != 0 || v.vertical != 0) {
        if (AVBased::IAVFrameProc* p = processor(m_pFlipProc, AVBased::AVPROC_REVERSE)) {
            p->SetProperty(AVBased::AVPROC_PROP_MIRROR, integer(v.mirror).constData());
            p->SetProperty(AVBased::AVPROC_PROP_VERTICAL, integer(v.vertical).constData());
            apply(p, AVBased::AVPROC_REVERSE);
        }
    }
    if (v.turnLeft != 0 || v.turnRight != 0) {
        if (AVBased::IAVFrameProc* p = processor(m_pTurnProc, AVBased::AVPROC_ROTATE90)) {
            // Left is tested first, so "2" is sent just when the right turn alone is set.
            p->SetProperty(AVBased::AVPROC_PROP_ROTATE_DIRECTION, v.turnLeft != 0 ? "1" : "2");
            apply(p, AVBased::AVPROC_ROTATE90);
        }
    }
    if (v.enabled3D) {
        // The conversion's own 2D-to-3D processor with the chosen type, so
        // the preview shows the output's 3D picture.
        if (AVBased::IAVFrameProc* p = processor(m_p3DProc, AVBased::AVPROC_2D_TO_3D)) {
            p->SetProperty(AVBased::AVPROC_PROP_2D_3D_DEPTH, integer(v.depth3D).constData());
            // Any type other than 1 is sent as "2".
            p->SetProperty(AVBased::AVPROC_PROP_2D_3D_TYPE, v.type3D == 1 ? "1" : "2");
            apply(p, AVBased::AVPROC_2D_TO_3D);
        }
    }
}

bool CEffectsProc::ProcFrame(AVBased::IRawVideoFrame*& frame) {
    if (frame == nullptr) {
        return false;
    }
    Chain chain(frame, false);
    // The snapshot is a temporary that lives until runSteps returns, so a setter called meanwhile
    // cannot mix old and new values within one frame.
    runSteps(values(), chain);
    return chain.made;
}

void CEffectsProc::ProcFrameInPlace(AVBased::IRawVideoFrame*& frame) {
    qDebug("%s %d", Q_FUNC_INFO, __LINE__);
    if (frame == nullptr) {
        return;
    }
    Chain chain(frame, true);
    runSteps(values(), chain);
}
