#include "VSplashScreen.h"

VSplashScreen::VSplashScreen(const QPixmap& pixmap, Qt::WindowFlags flags)
    : QSplashScreen(pixmap, flags) {
    m_splashMessageColor = QColor();
}

QSize VSplashScreen::scaledSize(float multiple) {
    const float width = multiple * 470.0f;
    const float height = multiple * 280.0f;
    return QSize(static_cast<int>(width), static_cast<int>(height));
}
