// The preview pane's pictures: drawn through the view's driver with the
// shown task's subtitle file painted on them, as the conversion burns it in.
#include <QDebug>
#include <QFileInfo>

#include "AVBased/player.h"
#include "AVBased/subtitle.h"
#include "PlayerView.h"
#include "PreviewFrame.h"
#include "TaskItem.h"

int PreviewFrame::drawPicture(AVBased::IRawVideoFrame* frame) {
    AVBased::IVideoDriver* driver = m_pView->GetVideoDriver();
    if (driver == nullptr) {
        return 0;
    }
    if (m_bSubtitleLoaded) {
        // The painter's frame stays valid until its next Overlay, which
        // this lock keeps away until the picture is drawn.
        if (AVBased::IRawVideoFrame* painted = m_pSubtitlePainter->Overlay(frame)) {
            frame = painted;
        }
    }
    if (!driver->BeginFrame()) {
        return 0;
    }
    const AVBased::RectF target = m_pView->GetDisplayRect();
    driver->DrawFrame(frame, 0, &target);
    return driver->EndFrame() ? 1 : 0;
}

bool PreviewFrame::SetPreviewSubtitle(const QString& path) {
    std::lock_guard<std::mutex> lock(m_subtitleLock);
    if (path.isEmpty()) {
        if (m_bSubtitleLoaded) {
            m_pSubtitlePainter->Unload();
            m_bSubtitleLoaded = false;
        }
        return true;
    }
    if (m_pSubtitlePainter == nullptr) {
        m_pSubtitlePainter = CreateSubtitlePainter(0);
        if (m_pSubtitlePainter == nullptr) {
            qWarning("%s: no subtitle painter: %s", Q_FUNC_INFO, GetTarvoException()->GetMessage());
            return false;
        }
    }
    // A file that cannot be read leaves none painted rather than the last
    // task's.
    m_bSubtitleLoaded = m_pSubtitlePainter->Load(path.toUtf8().constData());
    if (!m_bSubtitleLoaded) {
        m_pSubtitlePainter->Unload();
        qWarning("%s: %s: %s", Q_FUNC_INFO, qUtf8Printable(path),
                 GetTarvoException()->GetMessage());
    }
    return m_bSubtitleLoaded;
}

void PreviewFrame::applyTaskSubtitle(TaskItem* task) {
    const bool burned = task != nullptr && task->IsSubtitleEnabled() &&
                        !task->GetSubtitleFile().isEmpty() &&
                        QFileInfo::exists(task->GetSubtitleFile());
    SetPreviewSubtitle(burned ? task->GetSubtitleFile() : QString());
}
