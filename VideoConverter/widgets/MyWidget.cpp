#include "MyWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <QtWidgets/private/qwidgetresizehandler_p.h>

#include "CEventFilter.h"
#include "MyWidgetTitleBar.h"

namespace {
constexpr int kCornerRadius = 4;
}

MyWidget::MyWidget(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      m_pContentLayout(nullptr),
      m_bNativeFrame(false),
      m_bRequestCloseWindow(false),
      m_pMainLayout(nullptr),
      m_pResizeHandler(nullptr),
      m_pTitleBar(nullptr),
      m_pContentWidget(nullptr),
      m_pMenuBar(nullptr) {
    setFocusPolicy(Qt::ClickFocus);

    m_pResizeHandler = new QWidgetResizeHandler(this);

    m_pMainLayout = new QVBoxLayout(this);
    m_pContentWidget = new QWidget(this);
    m_pTitleBar = new MyWidgetTitleBar(this);

    m_pMainLayout->addWidget(m_pTitleBar);
    m_pMainLayout->setMargin(0);
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);

    m_pContentLayout = new QVBoxLayout;
    m_pContentLayout->addWidget(m_pContentWidget);
    m_pContentLayout->setContentsMargins(5, 0, 5, 0);
    m_pContentLayout->setSpacing(0);
    m_pMainLayout->addLayout(m_pContentLayout);
    setLayout(m_pMainLayout);

    m_bNativeFrame = false;
    setContentsMargins(0, -1, 0, 5);
}

MyWidget::~MyWidget() = default;

void MyWidget::setWindowTitle(const QString& title) {
    m_pTitleBar->setTitle(title);
    QWidget::setWindowTitle(title);
}

void MyWidget::setWindowIcon(const QIcon& icon) {
    m_pTitleBar->setIcon(icon);
    QWidget::setWindowIcon(icon);
}

QMenuBar* MyWidget::menuBar() {
    if (!m_pMenuBar) {
        setMenuBar(new QMenuBar(this));
    }
    return m_pMenuBar;
}

void MyWidget::setMenuBar(QMenuBar* bar) {
    QLayout* layout = m_pContentWidget->layout();
    if (layout) {
        QMenuBar* old = qobject_cast<QMenuBar*>(layout->menuBar());
        if (old && bar && old != bar) {
            bar->setCornerWidget(old->cornerWidget(Qt::TopLeftCorner), Qt::TopLeftCorner);
            bar->setCornerWidget(old->cornerWidget(Qt::TopRightCorner), Qt::TopRightCorner);
            old->hide();
            old->deleteLater();
        }
        layout->setMenuBar(bar);
    }
    // Keeping the new bar means menuBar() never hands out one that is about
    // to be deleted.
    m_pMenuBar = bar;
}

void MyWidget::setContentLayout(QLayout* layout) {
    m_pContentWidget->setLayout(layout);
    if (m_pMenuBar && m_pContentWidget->layout() && !m_pContentWidget->layout()->menuBar()) {
        m_pContentWidget->layout()->setMenuBar(m_pMenuBar);
    }
}

void MyWidget::setHideOnMinimize(bool hide) {
    m_pTitleBar->setHideOnMinimize(hide);
}

void MyWidget::setMinimizeToTaskbar(bool toTaskbar) {
    m_pTitleBar->setMinimizeToTaskbar(toTaskbar);
}

bool MyWidget::isMinimizeToTaskbar() const {
    return m_pTitleBar->isMinimizeToTaskbar();
}

void MyWidget::setCloseButtonEnabled(bool enabled) {
    m_pTitleBar->setCloseEnabled(enabled);
}

QHBoxLayout* MyWidget::titleBarLayout() const {
    return m_pTitleBar->layout();
}

void MyWidget::applyFlags(Qt::WindowFlags flags) {
    setWindowFlags(flags);
}

void MyWidget::setNativeFrame(bool native) {
    const bool wasVisible = isVisible();
    m_bNativeFrame = native;
    Qt::WindowFlags flags = windowFlags();
    if (native) {
        flags ^= Qt::FramelessWindowHint;
        flags ^= Qt::WindowSystemMenuHint;
        flags ^= Qt::WindowMinimizeButtonHint;
        flags ^= Qt::WindowMaximizeButtonHint;
        flags ^= Qt::WindowCloseButtonHint;
        applyFlags(flags);
        m_pTitleBar->hide();
    } else {
        flags |= Qt::FramelessWindowHint;
        flags |= Qt::WindowSystemMenuHint;
        applyFlags(flags);
        m_pTitleBar->show();
    }
    if (wasVisible) {
        showNormal();
    }
}

void MyWidget::setMinimizeButtonHint(bool on) {
    Qt::WindowFlags flags = windowFlags();
    if (on) {
        flags ^= Qt::WindowMinimizeButtonHint;
    } else {
        flags &= ~Qt::WindowFlags(Qt::WindowMinimizeButtonHint);
    }
    applyFlags(flags);
}

void MyWidget::setMaximizeButtonHint(bool on) {
    Qt::WindowFlags flags = windowFlags();
    if (on) {
        flags ^= Qt::WindowMaximizeButtonHint;
    } else {
        flags &= ~Qt::WindowFlags(Qt::WindowMaximizeButtonHint);
    }
    applyFlags(flags);
}

void MyWidget::setWindowIconForAll(const QIcon& icon) {
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (w != this && w->isWindow() && w->inherits("MyWidget")) {
            static_cast<MyWidget*>(w)->setWindowIcon(icon);
        }
    }
}

void MyWidget::setDialogMode(bool on) {
    m_pTitleBar->setDialogMode(on);
    setResizable(false);
    setMovable(true);
    if (m_bNativeFrame) {
        window()->setFixedSize(sizeHint());
        Qt::WindowFlags flags = windowFlags();
        flags ^= Qt::CustomizeWindowHint;
        flags ^= Qt::WindowCloseButtonHint;
        applyFlags(flags);
    }
}

void MyWidget::setMovable(bool movable) {
    m_pResizeHandler->setMovingEnabled(movable);
}

void MyWidget::setResizable(bool on) {
    if (on) {
        m_pResizeHandler->setActive(QWidgetResizeHandler::Any, true);
    } else {
        m_pResizeHandler->setActive(QWidgetResizeHandler::Resize, false);
    }
}

void MyWidget::setTitleVisible(bool visible) {
    m_pTitleBar->setTitleVisible(visible);
}

void MyWidget::setFixedSizeWindow(bool fixed) {
    setResizable(!fixed);
    m_pTitleBar->setFixedSizeMode(fixed);
    if (!m_bNativeFrame) {
        return;
    }
    Qt::WindowFlags flags = windowFlags();
    if (fixed) {
        window()->setFixedSize(sizeHint());
        flags ^= Qt::CustomizeWindowHint;
        flags ^= Qt::WindowMinimizeButtonHint;
        flags ^= Qt::WindowCloseButtonHint;
    } else {
        flags ^= Qt::CustomizeWindowHint;
        flags ^= Qt::WindowMinimizeButtonHint;
        flags ^= Qt::WindowMaximizeButtonHint;
        flags ^= Qt::WindowCloseButtonHint;
    }
    applyFlags(flags);
}

void MyWidget::keyPressEvent(QKeyEvent* event) {
    // Return must not press a default button and Escape must not reject:
    // windows close only through their own buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        return;
    }
    QWidget::keyPressEvent(event);
}

void MyWidget::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
}

void MyWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
}

void MyWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
}

void MyWidget::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    setMask(CEventFilter::roundedRegion(rect(), kCornerRadius));
    emit resizeSignal();
}

void MyWidget::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
}

void MyWidget::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only state changes the window manager made arrive spontaneously; our
    // own showMinimized()/setWindowState() calls must not loop back here.
    if (event->type() != QEvent::WindowStateChange || !event->spontaneous()) {
        return;
    }
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const Qt::WindowStates now = windowState();
    if ((now & Qt::WindowMaximized) && !(before & Qt::WindowMaximized)) {
        // The window is never maximized by the window manager: the title bar
        // lays it over the available area itself.
        setWindowState(now & ~Qt::WindowMaximized);
        if (m_pTitleBar->isWindowMaximized()) {
            m_pTitleBar->applyMaximizedGeometry();
        } else {
            m_pTitleBar->on_btnMaximize_clicked();
        }
    } else if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized)) {
        m_pTitleBar->on_btnMinimize_clicked();
    }
}

void MyWidget::closeEvent(QCloseEvent* event) {
    // A close asked by the window manager tells an owner that intercepts
    // closing, as the close button does; the window then closes as usual.
    if (event->spontaneous() && m_bRequestCloseWindow) {
        emit sig_RequestCloseWindow();
    }
    QDialog::closeEvent(event);
}
