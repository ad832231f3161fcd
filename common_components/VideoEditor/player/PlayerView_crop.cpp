// The view's crop mode: the crop frame (CCropRect) over the picture, moved
// and resized with the mouse, following the picture's rectangle.
#include <QDebug>
#include <QMouseEvent>

#include "CCropRect.h"
#include "PlayerView.h"

void PlayerView::SetCropEnabled(bool enabled) {
    m_bCropEnabled = enabled;
    if (enabled) {
        refreshCropView();
    } else {
        unsetCursor();
    }
}

void PlayerView::initPlayerCrop() {
    qDebug("%s created=%d", Q_FUNC_INFO, m_bCropCreated);
    if (m_pCropRect != nullptr) {
        return;
    }
    if (m_bCropEnabled) {
        m_cropViewRect = GetDisplayRect();
    }
    m_pCropRect = std::make_unique<CCropRect>(m_cropViewRect);
    m_pCropRect->SetCropRect(m_cropViewRect, nullptr);
    m_pCropRect->SetEditable(true);
    m_bCropCreated = true;
}

void PlayerView::refreshCropView() {
    if (!m_bCropEnabled || m_pCropRect == nullptr) {
        return;
    }
    m_cropViewRect = GetDisplayRect();
    m_pCropRect->SetViewRect(m_cropViewRect);
}

bool PlayerView::GetCropRectIn(AVBased::RectF& out, const AVBased::RectF* reference) const {
    if (m_pCropRect == nullptr) {
        return false;
    }
    m_pCropRect->GetCropRect(out, reference);
    return true;
}

void PlayerView::SetCropRectIn(const AVBased::RectF& crop, const AVBased::RectF* reference) {
    if (m_pCropRect != nullptr) {
        m_pCropRect->SetCropRect(crop, reference);
        update();
    }
}

void PlayerView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bCropEnabled || m_pCropRect == nullptr) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    m_pCropRect->TriggerMousePoint(event->x(), event->y(), true, false);
    int zone = CCropRect::ZONE_NONE;
    m_pCropRect->GetHitZone(zone);
    switch (zone) {
        case CCropRect::ZONE_NONE:
            setCursor(Qt::ArrowCursor);
            break;
        case CCropRect::ZONE_LEFT:
        case CCropRect::ZONE_RIGHT:
            setCursor(Qt::SizeHorCursor);
            break;
        case CCropRect::ZONE_TOP:
        case CCropRect::ZONE_BOTTOM:
            setCursor(Qt::SizeVerCursor);
            break;
        case CCropRect::ZONE_TOP_RIGHT:
        case CCropRect::ZONE_BOTTOM_LEFT:
            setCursor(Qt::SizeBDiagCursor);
            break;
        case CCropRect::ZONE_INSIDE:
            setCursor(Qt::OpenHandCursor);
            break;
        default:
            setCursor(Qt::SizeFDiagCursor);
            break;
    }
    emit cropChanged();
}

void PlayerView::mousePressEvent(QMouseEvent* event) {
    if (!m_bCropEnabled || m_pCropRect == nullptr) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_pCropRect->TriggerMouseDown(true, event->x(), event->y(), true, false);
    emit cropChanged();
}

void PlayerView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_bCropEnabled || m_pCropRect == nullptr) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_pCropRect->TriggerMouseDown(false, event->x(), event->y(), true, false);
    emit cropChanged();
}
