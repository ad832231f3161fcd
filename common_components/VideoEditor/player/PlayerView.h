// PlayerView: the video display of the preview pane ("player" of its form)
// and of the editor's original preview. It owns one player and one video
// driver (the program's Qt driver, drawing for this view), keeps the
// rectangle inside itself in which the picture is shown with the source's
// aspect ratio, and paints, by player state and display mode, the last
// picture the driver handed over, a background picture or black. The
// playback slots refuse the states in which they make no sense. In full
// screen a floating control bar (MyPlayerCtrWidget) sits at its bottom.
//
// The frames are drawn by the player's own thread: the view's owner (the
// preview pane, the editor) installs the callbacks, which read the driver
// and the display rectangle from the view. GetDisplayRect may be called from
// any thread (the rectangle is copied under a lock); SetFrameImage and
// RequestFrameRepaint are called by the driver from the player's thread.
// Everything else runs in the GUI thread.
//
// Ownership: the player and the driver are the view's, released by its
// destructor (the player is closed first, so no callback runs afterwards).
#pragma once

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <memory>
#include <mutex>

#include "AVBased/videodriver.h"
#include "avbase_qtvideodriver.h"
#include "sysutils_sync.h"

class CCropRect;
class MyPlayerCtrWidget;
namespace AVBased {
class IPlayer;
}

class PlayerView : public QFrame, public AVBased::IQtFrameTarget {
    Q_OBJECT
    Q_PROPERTY(QString backgroundImage READ backgroundImage WRITE setBackgroundImageProperty)
public:
    // What the view shows when it paints itself.
    enum DisplayMode { DISPLAY_PICTURE = 1, DISPLAY_BLACK = 3, DISPLAY_VIDEO = 4 };

    // Where the views get their players: CreatePlayer of the player
    // library, unless a test put another factory in place. Returns the
    // factory it replaced.
    using PlayerFactory = AVBased::IPlayer* (*)();
    static PlayerFactory SetPlayerFactory(PlayerFactory factory);

    explicit PlayerView(QWidget* parent = nullptr);
    ~PlayerView() override;

    // Null when the player library made none.
    AVBased::IPlayer* GetPlayer() const { return m_pPlayer; }
    // Null when no driver could be made.
    AVBased::IVideoDriver* GetVideoDriver() const { return m_pVideoDriver; }
    // The picture rectangle in widget coordinates; any thread.
    AVBased::RectF GetDisplayRect() const;
    // (0, 0, width, height) of the widget; any thread.
    AVBased::RectF GetWidgetRect() const;
    MyPlayerCtrWidget* GetControlBar() const { return m_pCtrWidget; }

    // Releases the driver and makes a new one drawing for this view in
    // pixelFormat (only the 32-bit format is drawn); false, leaving the view
    // without a driver, for any other format. Only while the player has no
    // source open: its callbacks read the driver.
    bool buildIVideoDriver(int pixelFormat, int driverType);

    // DisplayMode; no repaint.
    void SetDisplayMode(int mode) { m_nDisplayMode = mode; }
    int GetDisplayMode() const { return m_nDisplayMode; }
    // The source picture's size; 0 in either side (no video) switches to
    // the background picture.
    void SetPlayItemWidthAndHeight(double width, double height);

    QString backgroundImage() const { return m_strBackgroundImage; }
    // Loads the picture at path; on failure false, keeping the old one.
    bool setBackgroundImage(const QString& path);

    // The picture rectangle for rect with the source's aspect ratio: rect
    // itself without a source size, or when the player has no source.
    static AVBased::RectF fitPicture(const AVBased::RectF& rect, double itemWidth,
                                     double itemHeight);

    // IQtFrameTarget: a copy of the driver's picture, painted at the next
    // paint; the repaint is queued to the GUI thread.
    void SetFrameImage(const QImage& image) override;
    void RequestFrameRepaint() override;
    // The stored picture (a copy; null before the first one).
    QImage GetFrameImage() const;
    // Lets the stored picture go and repaints: the view shows what it shows
    // before its first picture. Only while no player draws into it.
    void ClearFrameImage();

    // Crop mode (the editor's original preview): the crop frame over the
    // picture follows the mouse and emits cropChanged. GUI thread.
    void SetCropEnabled(bool enabled);
    bool IsCropEnabled() const { return m_bCropEnabled; }
    // Makes the crop frame once, over the whole picture, editable.
    void initPlayerCrop();
    // Null before initPlayerCrop.
    CCropRect* GetCropRect() const { return m_pCropRect.get(); }
    // The crop in reference's coordinates (widget coordinates without one);
    // false, out untouched, before initPlayerCrop.
    bool GetCropRectIn(AVBased::RectF& out, const AVBased::RectF* reference) const;
    void SetCropRectIn(const AVBased::RectF& crop, const AVBased::RectF* reference);
    // The crop frame as the editor drew it; kept for nothing.
    void NotifyCropRect(const AVBased::RectF&) {}

signals:
    void cropChanged();
    void changePlayState();
    void playNextItem();
    void playPrevItem();
    void volumeToUp();
    void volumeToDown();

public slots:
    void showOrgWindows();
    void showFullWindows();
    // Each true when the request was passed to the player.
    bool Play();
    bool Pause();
    bool Stop();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setBackgroundImageProperty(const QString& path) { setBackgroundImage(path); }
    int playerState() const;
    // The widget and display rectangles from the widget's size; the driver
    // is told the widget rectangle when tellDriver is set.
    void refreshRects(bool tellDriver);
    void placeControlBar();
    void paintStoredFrame(QPainter& painter, bool refreshWhenStale);
    // In crop mode the crop frame follows the display rectangle.
    void refreshCropView();

    MyPlayerCtrWidget* m_pCtrWidget = nullptr;
    AVBased::IPlayer* m_pPlayer = nullptr;
    AVBased::IVideoDriver* m_pVideoDriver = nullptr;
    mutable std::mutex m_rectMutex;
    AVBased::RectF m_displayRect;
    AVBased::RectF m_widgetRect;
    double m_dItemWidth = 0.0;
    double m_dItemHeight = 0.0;
    QString m_strBackgroundImage;
    QPixmap m_backgroundPicture;
    int m_nDisplayMode = DISPLAY_BLACK;
    QImage m_frameImage;
    mutable TarvoBased::CXMutex m_frameImageLock;

    std::unique_ptr<CCropRect> m_pCropRect;
    AVBased::RectF m_cropViewRect;
    bool m_bCropEnabled = false;
    bool m_bCropCreated = false;
};
