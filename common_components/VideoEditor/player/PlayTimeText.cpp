#include "PlayTimeText.h"

#include <cmath>

QString playTimeText(qint64 milliseconds) {
    const qint64 ms = milliseconds > 0 ? milliseconds : 0;
    const qint64 hours = ms / 3600000;
    const qint64 minutes = ms % 3600000 / 60000;
    const qint64 seconds = ms % 60000 / 1000;
    return QString::asprintf("%02lld:%02lld:%02lld:%03lld", hours, minutes, seconds, ms % 1000);
}

QString emptyPlayTimeLabel() {
    return playTimeText(0) + QLatin1Char('/') + playTimeText(0);
}

int sliderPositionOf(quint64 t, double start, double duration, int maximum) {
    if (!(duration > 0)) {
        return 0;
    }
    const double played = std::trunc(static_cast<double>(t) - start * 1000);
    const double position = std::trunc(maximum * played / (duration * 1000));
    if (position < 0) {
        return 0;
    }
    return position > maximum ? maximum : static_cast<int>(position);
}

qint64 elapsedOf(quint64 t, double start) {
    const double played = static_cast<double>(t) - start * 1000;
    return played > 0 ? static_cast<qint64>(played) : 0;
}
