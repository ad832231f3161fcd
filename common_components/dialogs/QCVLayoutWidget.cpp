/*
 * Keeps rows in a vertical layout that the constructor ends with an expanding spacer; row counts
 * and insert positions are worked out around that last item.
 */
#include "QCVLayoutWidget.h"

#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int kSpacerWidth = 20;
constexpr int kSpacerHeight = 401;

}  // namespace

QCVLayoutWidget::QCVLayoutWidget(QWidget* parent) : QWidget(parent) {
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setObjectName(QStringLiteral("QCMainVLayout"));
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addItem(
        new QSpacerItem(kSpacerWidth, kSpacerHeight, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

QCVLayoutWidget::~QCVLayoutWidget() = default;

void QCVLayoutWidget::AddWidget(QWidget* widget) {
    InsertWidget(widget, WidgetCount());
}

void QCVLayoutWidget::InsertWidget(QWidget* widget, int index) {
    if (widget == nullptr) {
        return;
    }
    // The clamp keeps rows above the spacer: with 3 rows, index 9 becomes 3. It also turns -1 into
    // 0, where insertWidget alone would append below the spacer.
    m_pLayout->insertWidget(qBound(0, index, WidgetCount()), widget);
}

void QCVLayoutWidget::SetSpacing(int spacing) {
    m_pLayout->setSpacing(spacing);
}

int QCVLayoutWidget::WidgetCount() const {
    return m_pLayout->count() - 1;
}
