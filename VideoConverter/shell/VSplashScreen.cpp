#include "VSplashScreen.h"

VSplashScreen::VSplashScreen(const QPixmap& pixmap, Qt::WindowFlags flags)
    : QSplashScreen(pixmap, flags) {
    m_splashMessageColor = QColor();
}

QSize VSplashScreen::scaledSize(float multiple) {
    // In double precision: 1.4f * 470 is 657.99998..., which float
    // arithmetic would round up to 658 before the cut.
    const double width = static_cast<double>(multiple) * 470.0;
    const double height = static_cast<double>(multiple) * 280.0;
    return QSize(static_cast<int>(width), static_cast<int>(height));
}
