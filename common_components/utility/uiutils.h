// Small helpers for the user interface: a folder path's trailing separator,
// two styles of size texts, showing a folder or file in the file manager,
// the extensions of a file-dialog filter, and two shortcuts to the
// frameless-window event filter.
//
// GUI thread (the file manager and the event filter are GUI objects); the
// text functions may be called from any thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// path with native separators and without one trailing separator; a root
// ("/") stays as it is.
QString removeTrailingSeparator(QString path);
// path with native separators, ending with one.
QString appendTrailingSeparator(QString path);
// The size in its largest non-zero unit with two decimals and the translated
// unit word, without a blank: 1023 -> "1023B", 1536 -> "1.50KB"; 0 (or a
// negative count) gives "".
QString formatSizeParts(qint64 bytes);
// Two decimals and " GB", " MB" or " KB" above 2^30, 2^20 and 2^10 bytes;
// else the count and " B" (1024 -> "1024 B", 1048576 -> "1024.00 KB").
QString formatByteSize(quint64 bytes);
// Shows folder in the file manager, with fileName selected when it names a
// file there; nothing when folder does not exist. Returns at once.
void revealInExplorer(const QString& folder, const QString& fileName);
// The extensions of the "*.ext" words inside the parentheses of each
// ";;"-separated part of filter, in order, without repeats ("*.*" gives "*").
QStringList extensionsFromFilter(const QString& filter);
// CEventFilter::instance()->addDragWidget / setRoundedMask; they throw what
// the filter throws for a null widget.
void makeWindowDraggable(QObject* widget);
void applyRoundedMask(QObject* widget, int radius);
