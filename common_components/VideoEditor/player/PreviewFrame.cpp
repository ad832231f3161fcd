#include "PreviewFrame.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* makeButton(const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

PreviewFrame::PreviewFrame(QWidget* parent) : QFrame(parent) {
    m_pScreen = new QFrame(this);
    m_pScreen->setObjectName(QStringLiteral("screenFrame"));
    m_pScreen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("controlBar"));
    m_pPlayButton = makeButton("playButton", bar);
    m_pStopButton = makeButton("stopButton", bar);
    m_pSlider = new QSlider(Qt::Horizontal, bar);
    m_pSlider->setObjectName(QStringLiteral("playerSlider"));
    m_pSlider->setFocusPolicy(Qt::NoFocus);
    m_pCaptureButton = makeButton("captureButton", bar);

    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    barLayout->setSpacing(4);
    barLayout->addWidget(m_pPlayButton);
    barLayout->addWidget(m_pStopButton);
    barLayout->addWidget(m_pSlider, 1);
    barLayout->addWidget(m_pCaptureButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pScreen, 1);
    layout->addWidget(bar);

    connect(m_pPlayButton, &QToolButton::clicked, this, &PreviewFrame::on_playButton_clicked);
}

PreviewFrame::~PreviewFrame() = default;

void PreviewFrame::playerClose() {}

void PreviewFrame::removeItem(TaskItem* item, bool) {
    if (item != nullptr && item == m_pCurPlayTask) {
        m_pCurPlayTask = nullptr;
    }
}

void PreviewFrame::on_playButton_clicked() {}

void PreviewFrame::forceRepaint() {
    update();
}

void PreviewFrame::on_deleteCurTaskItem(TaskItem* item) {
    removeItem(item, true);
}

void PreviewFrame::on_setPlayingItem(TaskItem*) {}

void PreviewFrame::on_setNextItem(TaskItem*) {}

void PreviewFrame::autoPlayOrPause() {}
