// TrimBar: the bar under the editor's two previews. As a scroll bar of 0 to
// 10000 it shows and sets the play position; it also carries two handles
// that mark the kept part of the task, the trim start and the trim end, held
// as ratios 0 to 1 (0 <= start <= end <= 1 at all times). It is drawn from
// skin pictures whose files and vertical positions the skin's style sheet
// sets through the Qt properties below; the scroll bar's own drawing is not
// used.
//
// GUI thread only.
#pragma once

#include <QColor>
#include <QRect>
#include <QScrollBar>
#include <QString>

class TrimBar : public QScrollBar {
    Q_OBJECT
    Q_PROPERTY(QString trimStart READ trimStart WRITE setTrimStart)
    Q_PROPERTY(QString trimEnd READ trimEnd WRITE setTrimEnd)
    Q_PROPERTY(QString trimGone READ trimGone WRITE setTrimGone)
    Q_PROPERTY(QString trimBg READ trimBg WRITE setTrimBg)
    Q_PROPERTY(QString trimThumb READ trimThumb WRITE setTrimThumb)
    Q_PROPERTY(QString trimSlider READ trimSlider WRITE setTrimSlider)
    Q_PROPERTY(int trimBgPos READ trimBgPos WRITE setTrimBgPos)
    Q_PROPERTY(int trimThumbPos READ trimThumbPos WRITE setTrimThumbPos)
    Q_PROPERTY(int trimPos READ trimPos WRITE setTrimPos)
    Q_PROPERTY(QColor trimBarColor READ trimBarColor WRITE setTrimBarColor)
public:
    static constexpr int kMaximum = 10000;
    static constexpr int kHeight = 32;
    // A click closer than this to the position does not move it.
    static constexpr int kJumpDistance = 100;
    enum Handle { HANDLE_NONE = 0, HANDLE_START = 1, HANDLE_END = 2 };

    explicit TrimBar(QWidget* parent = nullptr);
    TrimBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Handle positions as ratios, clamped against each other and 0..1.
    void setStartRatio(double ratio);
    void setEndRatio(double ratio);
    double startRatio() const;
    double endRatio() const;
    void resetRange();

    // The groove the style reports for this bar.
    QRect grooveRect() const;
    // Without handles they are neither drawn nor grabbed, and presses are
    // ignored.
    void setHandlesEnabled(bool enabled) { m_bHandlesEnabled = enabled; }
    bool handlesEnabled() const { return m_bHandlesEnabled; }
    bool isHandlePressed() const { return m_bHandlePressed; }
    // The handle the last press landed on (Handle); the editor clears it.
    int lastDraggedHandle() const { return m_nLastDragged; }
    void setLastDraggedHandle(int handle) { m_nLastDragged = handle; }
    // Where the handles are drawn and grabbed.
    QRect startHandleRect() const { return m_startHandle; }
    QRect endHandleRect() const { return m_endHandle; }

    QString trimStart() const { return m_trimStart; }
    void setTrimStart(const QString& path);
    QString trimEnd() const { return m_trimEnd; }
    void setTrimEnd(const QString& path) { m_trimEnd = path; }
    QString trimGone() const { return m_trimGone; }
    void setTrimGone(const QString& path) { m_trimGone = path; }
    QString trimBg() const { return m_trimBg; }
    void setTrimBg(const QString& path) { m_trimBg = path; }
    QString trimThumb() const { return m_trimThumb; }
    void setTrimThumb(const QString& path) { m_trimThumb = path; }
    QString trimSlider() const { return m_trimSlider; }
    void setTrimSlider(const QString& path) { m_trimSlider = path; }
    int trimBgPos() const { return m_nTrimBgPos; }
    void setTrimBgPos(int y) { m_nTrimBgPos = y; }
    int trimThumbPos() const { return m_nTrimThumbPos; }
    void setTrimThumbPos(int y) { m_nTrimThumbPos = y; }
    int trimPos() const { return m_nTrimPos; }
    void setTrimPos(int y) { m_nTrimPos = y; }
    QColor trimBarColor() const { return m_trimBarColor; }
    void setTrimBarColor(const QColor& color) { m_trimBarColor = color; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void init();
    QRect sliderRect() const;
    int half() const { return m_slider.width() / 2; }
    int span() const;
    void placeStartHandle(double offset);
    void placeEndHandle(double offset);
    void dragHandle(QMouseEvent* event, bool release);

    QString m_trimStart;
    QString m_trimEnd;
    QString m_trimGone;
    QString m_trimBg;
    QString m_trimThumb;
    QString m_trimSlider;
    int m_nTrimBgPos = 0;
    int m_nTrimThumbPos = 0;
    int m_nTrimPos = 0;
    QColor m_trimBarColor = Qt::black;

    QRect m_startHandle;
    QRect m_endHandle;
    QRect m_slider;
    bool m_bDraggingStart = false;
    bool m_bDraggingEnd = false;
    bool m_bHandlesEnabled = true;
    bool m_bHandlePressed = false;
    double m_dStartRatio = 0.0;
    double m_dEndRatio = 1.0;
    int m_nLastDragged = HANDLE_NONE;
};
