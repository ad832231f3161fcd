// Texts of play positions shared by the player widgets. Any thread.
#pragma once

#include <QString>
#include <QtGlobal>

// "hh:mm:ss:zzz" of a number of milliseconds (hours not limited; a
// negative value reads as 0).
QString playTimeText(qint64 milliseconds);

// The pane's position label for no position: "00:00:00:000/00:00:00:000".
QString emptyPlayTimeLabel();

// The position of a slider of range 0..maximum for the source time t (ms)
// of a task starting at start seconds and lasting duration seconds:
// trunc(maximum * trunc(t - start * 1000) / (duration * 1000)), limited to
// 0..maximum; 0 for a task without duration.
int sliderPositionOf(quint64 t, double start, double duration, int maximum);

// Milliseconds played of such a task at source time t: t - start * 1000
// truncated, 0 when t is not past the start.
qint64 elapsedOf(quint64 t, double start);
