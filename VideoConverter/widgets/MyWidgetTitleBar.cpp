#include "MyWidgetTitleBar.h"

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScreen>
#include <QSpacerItem>
#include <QToolButton>
#include <cmath>

#include "MyWidget.h"
#include "ScreenFit.h"
#include "SkinAccess.h"

MyWidgetTitleBar::MyWidgetTitleBar(MyWidget* window)
    : QWidget(window),
      m_pLayout(new QHBoxLayout),
      m_pWindow(window),
      m_bHideOnMinimize(false),
      m_bMaximized(false),
      m_rcNormal(),
      m_bMinimizeToTaskbar(false) {
    setLayout(m_pLayout);
    // Without a styled background a plain QWidget subclass ignores the
    // skin's background rules.
    setAttribute(Qt::WA_StyledBackground, true);

    m_pIcon = new QToolButton(this);
    m_pIcon->setObjectName("icon");

    m_pTitle = new QLabel;
    m_pTitle->setObjectName("title");
    m_pTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pTitle->resize(m_pTitle->width(), 17);
    m_pTitle->setText("Windows Title");

    m_pBtnMinimize = new QToolButton(this);
    m_pBtnMinimize->setObjectName("minimizeButton");
    m_pBtnMaximize = new QToolButton(this);
    m_pBtnMaximize->setObjectName("maximizeButton");
    m_pBtnClose = new QToolButton(this);
    m_pBtnClose->setObjectName("closeButton");
    m_pBtnRestore = new QToolButton(this);
    m_pBtnRestore->setObjectName("restoreButton");

    connect(m_pBtnClose, &QToolButton::clicked, this, &MyWidgetTitleBar::on_btnClose_clicked);
    connect(m_pBtnMinimize, &QToolButton::clicked, this, &MyWidgetTitleBar::on_btnMinimize_clicked);
    connect(m_pBtnMaximize, &QToolButton::clicked, this, &MyWidgetTitleBar::on_btnMaximize_clicked);
    connect(m_pBtnRestore, &QToolButton::clicked, this, &MyWidgetTitleBar::on_btnMaximize_clicked);

    retranslate();

    m_pLayout->addWidget(m_pIcon);
    m_pLayout->addWidget(m_pTitle);
    m_pLayout->addItem(new QSpacerItem(119, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pLayout->addWidget(m_pBtnMinimize);
    m_pLayout->addWidget(m_pBtnMaximize);
    m_pLayout->addWidget(m_pBtnRestore);
    m_pLayout->addWidget(m_pBtnClose);
    m_pBtnRestore->hide();

    m_pLayout->setSpacing(0);
    m_pLayout->setMargin(0);
    m_pLayout->setContentsMargins(5, 0, 5, 0);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setContentsMargins(0, 0, 0, 0);
    setFixedHeight(27);
    m_bMaximized = false;

    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnMinimize, m_pBtnMaximize, m_pBtnRestore,
                                                      m_pBtnClose, m_pTitle, m_pIcon}) {
        w->setFocusPolicy(Qt::NoFocus);
    }
}

MyWidgetTitleBar::~MyWidgetTitleBar() = default;

void MyWidgetTitleBar::retranslate() {
    m_pBtnMinimize->setToolTip(tr("Minimize", "最小化"));
    m_pBtnClose->setToolTip(tr("Close", "关闭"));
    m_pBtnMaximize->setToolTip(tr("Maximize", "最大化"));
    m_pBtnRestore->setToolTip(tr("Restore", "还原"));
}

void MyWidgetTitleBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void MyWidgetTitleBar::setTitle(const QString& title) {
    m_pTitle->setText(title);
}

void MyWidgetTitleBar::setIcon(const QIcon& icon) {
    const float multiple = WindowKitSkin::screenMultiple();
    const int side = static_cast<int>(std::lround(24 * multiple));
    m_pIcon->setIconSize(QSize(side, side));
    m_pIcon->setIcon(icon);
}

void MyWidgetTitleBar::setTitleVisible(bool visible) {
    m_pTitle->setVisible(visible);
    m_pIcon->setVisible(visible);
}

void MyWidgetTitleBar::showMaximizeOrRestore() {
    m_pBtnMaximize->setVisible(!m_bMaximized);
    m_pBtnRestore->setVisible(m_bMaximized);
}

void MyWidgetTitleBar::setDialogMode(bool on) {
    if (on) {
        m_pBtnMinimize->hide();
        m_pBtnMaximize->hide();
        m_pBtnRestore->hide();
    } else {
        m_pBtnMinimize->show();
        showMaximizeOrRestore();
    }
}

void MyWidgetTitleBar::setFixedSizeMode(bool fixed) {
    if (fixed) {
        m_pBtnMaximize->hide();
        m_pBtnRestore->hide();
    } else {
        showMaximizeOrRestore();
    }
}

void MyWidgetTitleBar::setCloseEnabled(bool enabled) {
    m_pBtnClose->setEnabled(enabled);
}

bool MyWidgetTitleBar::isWindowMaximized() const {
    if (m_pWindow->isMinimized()) {
        return false;
    }
    return m_bMaximized;
}

void MyWidgetTitleBar::applyMaximizedGeometry() {
    const QRect area = ScreenFit::availableArea(m_pWindow);
    if (area.isEmpty()) {
        return;
    }
    m_pWindow->resize(area.size());
    m_pWindow->move(area.topLeft());
}

void MyWidgetTitleBar::on_btnMinimize_clicked() {
    qDebug() << "[MyWidgetTitleBar]" << QRandomGenerator::global()->bounded(RAND_MAX)
             << "on_btnMinimize_clicked()";
    if (m_bHideOnMinimize) {
        m_pWindow->hide();
        return;
    }
    m_pWindow->emitMinimizedSignal();
    if (m_bMinimizeToTaskbar) {
        m_pWindow->showMinimized();
    }
}

void MyWidgetTitleBar::on_btnMaximize_clicked() {
    // isHidden() rather than isVisible(): the buttons' own state counts,
    // not whether the window happens to be on screen yet.
    if (m_pBtnMaximize->isHidden() && m_pBtnRestore->isHidden()) {
        return;
    }
    if (m_pWindow->isMinimized()) {
        m_pWindow->showNormal();
    }
    if (!m_bMaximized) {
        m_rcNormal = m_pWindow->geometry();
        applyMaximizedGeometry();
        m_bMaximized = true;
        m_pBtnMaximize->hide();
        m_pBtnRestore->show();
        m_pWindow->setMovable(false);
        m_pWindow->setResizable(false);
    } else {
        m_pWindow->resize(m_rcNormal.size());
        m_pWindow->move(m_rcNormal.topLeft());
        m_bMaximized = false;
        m_pBtnMaximize->show();
        m_pBtnRestore->hide();
        m_pWindow->setMovable(true);
        m_pWindow->setResizable(true);
    }
}

void MyWidgetTitleBar::on_btnClose_clicked() {
    if (m_pWindow->isRequestCloseWindow()) {
        m_pWindow->emitRequestCloseWindow();
    } else {
        m_pWindow->close();
    }
}

void MyWidgetTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        on_btnMaximize_clicked();
    }
}
