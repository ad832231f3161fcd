// VSplashScreen: the start-up splash. The skin's "splash.css" may set the
// colour of the start-up step messages through the property
// splashMessageColor (qproperty-splashMessageColor); until then it is
// invalid. GUI thread.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QSplashScreen>

class VSplashScreen : public QSplashScreen {
    Q_OBJECT
    Q_PROPERTY(QColor splashMessageColor READ splashMessageColor WRITE setSplashMessageColor)
public:
    VSplashScreen(const QPixmap& pixmap, Qt::WindowFlags flags = Qt::WindowFlags());

    QColor splashMessageColor() const { return m_splashMessageColor; }
    void setSplashMessageColor(const QColor& color) { m_splashMessageColor = color; }

    // 470 x 280 pixels, each times multiple, cut toward zero.
    static QSize scaledSize(float multiple);

private:
    QColor m_splashMessageColor;
};
