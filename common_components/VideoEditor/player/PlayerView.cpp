#include "PlayerView.h"

#include <QDebug>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "AVBased/player.h"
#include "CCropRect.h"
#include "MyPlayerCtrWidget.h"

namespace {

// Gap between the full-screen control bar and the bottom of the screen.
constexpr int kControlBarBottomGap = 15;
// Below this side the driver draws a picture of its own minimum size.
constexpr int kSmallestPicture = 10;

AVBased::IPlayer* createLibraryPlayer() {
    return CreatePlayer();
}

PlayerView::PlayerFactory g_playerFactory = &createLibraryPlayer;

}  // namespace

PlayerView::PlayerFactory PlayerView::SetPlayerFactory(PlayerFactory factory) {
    PlayerFactory previous = g_playerFactory;
    g_playerFactory = factory != nullptr ? factory : &createLibraryPlayer;
    return previous;
}

PlayerView::PlayerView(QWidget* parent) : QFrame(parent) {
    setMouseTracking(true);
    m_nDisplayMode = DISPLAY_BLACK;
    m_pPlayer = g_playerFactory();
    buildIVideoDriver(AVBased::PIXEL_FORMAT_RGB32, AVBased::VIDEO_DRIVER_DEFAULT);
    m_pCtrWidget = new MyPlayerCtrWidget(this);
    m_pCtrWidget->hide();
    connect(m_pCtrWidget, &MyPlayerCtrWidget::btnFullScreenClicked, this,
            &PlayerView::showOrgWindows);
}

PlayerView::~PlayerView() {
    if (m_pPlayer != nullptr) {
        // Closing ends the player's threads: no callback reaches the driver
        // after this.
        m_pPlayer->Close();
        m_pPlayer->Release();
        m_pPlayer = nullptr;
    }
    if (m_pVideoDriver != nullptr) {
        m_pVideoDriver->Release();
        m_pVideoDriver = nullptr;
    }
}

bool PlayerView::buildIVideoDriver(int pixelFormat, int driverType) {
    if (m_pVideoDriver != nullptr) {
        m_pVideoDriver->Release();
        m_pVideoDriver = nullptr;
    }
    if (pixelFormat != AVBased::PIXEL_FORMAT_RGB32 || driverType != AVBased::VIDEO_DRIVER_DEFAULT) {
        qDebug("%s false", Q_FUNC_INFO);
        return false;
    }
    m_pVideoDriver = new AVBased::QTVideoDriver(this);
    refreshRects(true);
    return true;
}

AVBased::RectF PlayerView::GetDisplayRect() const {
    std::lock_guard<std::mutex> lock(m_rectMutex);
    return m_displayRect;
}

AVBased::RectF PlayerView::GetWidgetRect() const {
    std::lock_guard<std::mutex> lock(m_rectMutex);
    return m_widgetRect;
}

void PlayerView::SetPlayItemWidthAndHeight(double width, double height) {
    qDebug() << "PlayItem ___W=" << width << "___H=" << height;
    m_dItemWidth = width;
    m_dItemHeight = height;
    if ((width == 0 || height == 0) && m_nDisplayMode != DISPLAY_PICTURE) {
        m_nDisplayMode = DISPLAY_PICTURE;
    }
    // The picture's place follows its new shape (and the crop frame with it).
    refreshRects(false);
}

bool PlayerView::setBackgroundImage(const QString& path) {
    QPixmap picture;
    if (path.isEmpty() || !picture.load(path)) {
        return false;
    }
    m_backgroundPicture = picture;
    m_strBackgroundImage = path;
    update();
    return true;
}

AVBased::RectF PlayerView::fitPicture(const AVBased::RectF& rect, double itemWidth,
                                      double itemHeight) {
    if (itemWidth <= 0 || itemHeight <= 0) {
        return rect;
    }
    const double width = rect.right - rect.left;
    const double height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return rect;
    }
    const double widgetRatio = width / height;
    const double pictureRatio = itemWidth / itemHeight;
    AVBased::RectF fitted = rect;
    if (widgetRatio < pictureRatio) {
        const double margin = height / 2 - itemHeight * (width / 2) / itemWidth;
        fitted.top = static_cast<float>(rect.top + margin);
        fitted.bottom = static_cast<float>(rect.bottom - margin);
    } else if (widgetRatio > pictureRatio) {
        const double margin = width / 2 - itemWidth * (height / 2) / itemHeight;
        fitted.left = static_cast<float>(rect.left + margin);
        fitted.right = static_cast<float>(rect.right - margin);
    }
    return fitted;
}

int PlayerView::playerState() const {
    return m_pPlayer != nullptr ? m_pPlayer->GetState() : AVBased::PLAYER_NO_SOURCE;
}

void PlayerView::refreshRects(bool tellDriver) {
    AVBased::RectF widget;
    widget.right = static_cast<float>(width());
    widget.bottom = static_cast<float>(height());
    const bool fit = m_pPlayer != nullptr && playerState() != AVBased::PLAYER_NO_SOURCE;
    const AVBased::RectF display = fit ? fitPicture(widget, m_dItemWidth, m_dItemHeight) : widget;
    {
        std::lock_guard<std::mutex> lock(m_rectMutex);
        m_widgetRect = widget;
        m_displayRect = display;
    }
    if (tellDriver && m_pVideoDriver != nullptr) {
        m_pVideoDriver->SetDisplayRect(&widget);
    }
    refreshCropView();
}

bool PlayerView::Play() {
    qDebug("%s", Q_FUNC_INFO);
    if (m_pPlayer == nullptr || playerState() == AVBased::PLAYER_PLAYING) {
        return false;
    }
    refreshRects(true);
    m_pPlayer->Play();
    if (m_nDisplayMode == DISPLAY_PICTURE) {
        update();
    }
    return true;
}

bool PlayerView::Pause() {
    qDebug("%s", Q_FUNC_INFO);
    if (m_pPlayer == nullptr || playerState() == AVBased::PLAYER_PAUSED) {
        return false;
    }
    m_pPlayer->Pause();
    return true;
}

bool PlayerView::Stop() {
    qDebug("%s", Q_FUNC_INFO);
    const int state = playerState();
    if (m_pPlayer == nullptr || state == AVBased::PLAYER_NO_SOURCE ||
        state == AVBased::PLAYER_STOPPED) {
        return false;
    }
    m_pPlayer->Close();
    {
        TarvoBased::CXMutexLocker lock(&m_frameImageLock);
        m_frameImage = QImage();
    }
    update();
    return true;
}

void PlayerView::SetFrameImage(const QImage& image) {
    TarvoBased::CXMutexLocker lock(&m_frameImageLock);
    m_frameImage = image.copy();
}

void PlayerView::RequestFrameRepaint() {
    QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
}

QImage PlayerView::GetFrameImage() const {
    TarvoBased::CXMutexLocker lock(&m_frameImageLock);
    return m_frameImage;
}

void PlayerView::ClearFrameImage() {
    {
        TarvoBased::CXMutexLocker lock(&m_frameImageLock);
        m_frameImage = QImage();
    }
    update();
}

void PlayerView::paintStoredFrame(QPainter& painter, bool refreshWhenStale) {
    const QImage picture = GetFrameImage();
    painter.fillRect(rect(), Qt::black);
    if (!picture.isNull()) {
        painter.drawImage(QPoint(0, 0), picture);
    }
    // A paused player shows its picture again at the new size; a picture of
    // the right size is painted as it is, so this does not loop.
    const bool drawable = width() >= kSmallestPicture && height() >= kSmallestPicture;
    if (refreshWhenStale && m_pPlayer != nullptr &&
        (picture.isNull() || (drawable && picture.size() != size()))) {
        m_pPlayer->Refresh();
    }
}

void PlayerView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int state = m_pPlayer != nullptr ? playerState() : AVBased::PLAYER_STOPPED;
    switch (state) {
        case AVBased::PLAYER_PLAYING:
        case AVBased::PLAYER_PAUSED:
            if (m_nDisplayMode == DISPLAY_VIDEO) {
                paintStoredFrame(painter, state == AVBased::PLAYER_PAUSED);
            } else if (m_nDisplayMode == DISPLAY_PICTURE && !m_backgroundPicture.isNull()) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawPixmap(rect(), m_backgroundPicture);
            } else {
                painter.fillRect(rect(), Qt::black);
            }
            break;
        case AVBased::PLAYER_NO_SOURCE:
            painter.fillRect(rect(), Qt::black);
            break;
        default:
            // Stopped with the source kept: the last picture the driver
            // handed over stays, whatever the owner shows while playing
            // (the editor stops with the black mode set, and its crop frame
            // is drawn into that picture).
            if (!GetFrameImage().isNull()) {
                paintStoredFrame(painter, false);
            }
            break;
    }
}

void PlayerView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    refreshRects(true);
}

void PlayerView::moveEvent(QMoveEvent* event) {
    QFrame::moveEvent(event);
    if (m_pCtrWidget != nullptr && m_pCtrWidget->isVisible()) {
        placeControlBar();
    }
}

void PlayerView::placeControlBar() {
    const int x = pos().x() + static_cast<int>(0.5 * (width() - m_pCtrWidget->width()));
    const int y = pos().y() + height() - m_pCtrWidget->height() - kControlBarBottomGap;
    m_pCtrWidget->move(x, y);
}

void PlayerView::showFullWindows() {
    // The screen the view is on; without a window manager the full-screen
    // state alone does not resize the window.
    const QRect screenArea = screen() != nullptr ? screen()->geometry() : QRect();
    setWindowFlags(Qt::Dialog);
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) |
                   Qt::WindowFullScreen);
    if (screenArea.isValid()) {
        setGeometry(screenArea);
    }
    show();
    activateWindow();
    placeControlBar();
    m_pCtrWidget->show();
}

void PlayerView::showOrgWindows() {
    setWindowState(windowState() &
                   ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    setWindowFlags(Qt::Widget);
    show();
    m_pCtrWidget->hide();
}

void PlayerView::keyPressEvent(QKeyEvent* event) {
    if (!isFullScreen()) {
        QFrame::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Space:
            emit changePlayState();
            break;
        case Qt::Key_Escape:
            showOrgWindows();
            break;
        case Qt::Key_Left:
            emit playPrevItem();
            break;
        case Qt::Key_Right:
            emit playNextItem();
            break;
        case Qt::Key_Up:
            emit volumeToUp();
            break;
        case Qt::Key_Down:
            emit volumeToDown();
            break;
        default:
            QFrame::keyPressEvent(event);
            break;
    }
}
