/*
 * Keeps one compositor layer matched to the requested file, position and size, then has the
 * compositor draw it over the frame. Both public frame methods lead to one private routine, which
 * checks the preconditions, prepares the layer, seeks if the time jumped and composes. Three paths
 * carry the state: the requested one, the one the layer currently shows and the one that last
 * failed; comparing them decides between updating, replacing and giving up. The time of the last
 * frame is shared between layer creation and the jump test. The static file check uses a
 * compositor of its own and touches none of this.
 */
#include "CImageWatermarkProc.h"

#include <QDebug>

#include "AVBased/avmanager.h"
#include "AVBased/avproc.h"
#include "AVBased/rawframe.h"
#include "TarvoRuntime.h"

namespace {

std::string lastError() {
    // An empty message is replaced as well, so a recorded failure always has some text.
    const char* message = GetTarvoException()->GetMessage();
    return message != nullptr && *message != '\0' ? message : "unknown failure";
}

AVBased::IAVComposite* compositeOf(AVBased::IAVFrameProc* compositor) {
    // The cast is unchecked, so the interface id requested must belong to the type cast to. The
    // result is a view of the compositor, and this class releases just the compositor.
    return compositor != nullptr ? static_cast<AVBased::IAVComposite*>(compositor->GetInterface(
                                       AVBased::AVPROC_INTERFACE_COMPOSITE))
                                 : nullptr;
}

}  // namespace

CImageWatermarkProc::CImageWatermarkProc(AVBased::IAVManager* manager) : m_pManager(manager) {}

CImageWatermarkProc::~CImageWatermarkProc() {
    if (m_pCompositor != nullptr) {
        m_pCompositor->Release();
        m_pCompositor = nullptr;
    }
    m_strPath.clear();
    m_strLoadedPath.clear();
}

AVBased::OverlayItemInfo CImageWatermarkProc::layerRecord() const {
    AVBased::OverlayItemInfo record;
    record.startTimeMs = 0;
    record.endTimeMs = -1;
    record.left = m_nLeft;
    record.top = m_nTop;
    record.placement = AVBased::OverlayItemInfo::PLACEMENT_AT_POSITION;
    record.width = m_nWidth;
    record.height = m_nHeight;
    return record;
}

bool CImageWatermarkProc::CheckFile(AVBased::IAVManager* manager, const std::string& path,
                                    std::string* reason) {
    // A throwaway compositor keeps the trial apart from a running preview.
    AVBased::IAVFrameProc* compositor =
        manager != nullptr ? manager->CreateAVProc(AVBased::AVPROC_VIDEO_COMPOSITE) : nullptr;
    AVBased::IAVComposite* composite = compositeOf(compositor);
    bool shown = false;
    if (composite != nullptr) {
        const AVBased::OverlayItemInfo record;
        // Layer ids start at 0 here; a negative result means the file was not accepted.
        shown = composite->AddLayer(path.c_str(), &record) >= 0;
    }
    // The message is fetched before the compositor is released, so that the cleanup cannot change
    // it. On success reason is left as it was.
    if (!shown && reason != nullptr) {
        *reason = lastError();
    }
    if (compositor != nullptr) {
        compositor->Release();
    }
    return shown;
}

// Steps 2 to 6 of a frame: the layer shows the current path at the current
// place and size. False when it cannot (the frame then stays as it is).
bool CImageWatermarkProc::prepareLayer(uint32_t time) {
    const AVBased::OverlayItemInfo record = layerRecord();
    // Equal paths mean the layer exists. procFrame has already turned away an empty path, so a
    // cleared loaded path cannot match here.
    if (m_strPath == m_strLoadedPath) {
        AVBased::IAVComposite* composite = compositeOf(m_pCompositor);
        AVBased::OverlayItemInfo current;
        // The stored record is read back first, so fields not assigned below keep the values the
        // compositor holds.
        if (composite == nullptr || !composite->GetLayer(m_nLayerId, &current)) {
            return false;
        }
        current.endTimeMs = -1;
        current.left = m_nLeft;
        current.top = m_nTop;
        current.reserved3 = 0;
        current.placement = AVBased::OverlayItemInfo::PLACEMENT_AT_POSITION;
        current.width = m_nWidth;
        current.height = m_nHeight;
        return composite->SetLayer(m_nLayerId, &current);
    }
    // Avoids opening a bad file on each frame. Just the last failed path is kept: if a fails and
    // then b is tried, going back to a tries it again.
    if (m_strPath == m_strFailedPath) {
        return false;
    }
    // The compositor is created once and survives a change of file; after that the old layer is
    // removed before the new one is added.
    if (m_pCompositor == nullptr) {
        m_pCompositor = m_pManager != nullptr
                            ? m_pManager->CreateAVProc(AVBased::AVPROC_VIDEO_COMPOSITE)
                            : nullptr;
    } else if (AVBased::IAVComposite* composite = compositeOf(m_pCompositor)) {
        composite->RemoveLayer(m_nLayerId);
    }
    // Both must be reset before the new layer is added. If a.png was loaded and b.png fails, a
    // return to a.png has to add it again; a leftover loaded path would lead to updating a layer
    // that was removed.
    m_nLayerId = -1;
    m_strLoadedPath.clear();
    AVBased::IAVComposite* composite = compositeOf(m_pCompositor);
    if (composite != nullptr) {
        m_nLayerId = composite->AddLayer(m_strPath.c_str(), &record);
    }
    if (m_nLayerId < 0) {
        m_strFailedPath = m_strPath;
        m_strFailure = lastError();
        qWarning("image watermark %s cannot be shown: %s", m_strPath.c_str(),
                 m_strFailure.c_str());
        return false;
    }
    m_strFailedPath.clear();
    m_strFailure.clear();
    // Starts the new layer at the frame's time. Storing that time as well keeps procFrame from
    // seeking a second time for the same frame.
    m_pCompositor->Seek(time);
    m_nLastFrameTime = time;
    m_strLoadedPath = m_strPath;
    return true;
}

void CImageWatermarkProc::procFrame(AVBased::IRawVideoFrame*& frame, bool inPlace) {
    if (!m_bEnabled || m_strPath.empty() || frame == nullptr) {
        return;
    }
    // The stored reason belongs to the failed path, so it is dropped as soon as another path is
    // requested.
    if (m_strPath != m_strFailedPath) {
        m_strFailure.clear();
    }
    const uint32_t time = static_cast<uint32_t>(frame->GetTimeStamp());
    if (!prepareLayer(time)) {
        return;
    }
    AVBased::AVProcFrameOption option;
    option.x = m_nFrameX;
    option.y = m_nFrameY;
    // With the last frame at 10000, times 9999 and 15001 seek, while 10000 and 15000 do not.
    if (time < m_nLastFrameTime || time > m_nLastFrameTime + kSeekAheadMs) {
        // A video layer follows the jumps of the playback position.
        m_pCompositor->Seek(time);
    }
    if (inPlace) {
        m_pCompositor->ProcessInPlace(&option, AVBased::IAVFrameProc::PROCESS_COMPOSITE, frame);
    } else if (AVBased::IRawVideoFrame* composed = m_pCompositor->Process(
                   &option, AVBased::IAVFrameProc::PROCESS_COMPOSITE, frame)) {
        frame = composed;
    }
    // Not reached while disabled, so the stored time stands still then; enabling again more than 5
    // s later counts as a jump and seeks the layer.
    m_nLastFrameTime = time;
}

void CImageWatermarkProc::ProcFrame(AVBased::IRawVideoFrame*& frame) {
    procFrame(frame, false);
}

void CImageWatermarkProc::ProcFrameInPlace(AVBased::IRawVideoFrame*& frame) {
    qDebug("void CImageWatermarkProc::ProcFrameInPlace(AVBased::IRawVideoFrame*&) line %d",
           __LINE__);
    procFrame(frame, true);
}
