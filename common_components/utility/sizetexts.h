// Texts for sizes and durations, and names made from them. Any thread (the
// translated unit words need the translators installed for the GUI).
#pragma once

#include <QString>
#include <QtGlobal>

namespace Tarvo {
namespace Utililty_Qt {

// The size in the largest unit whose count is not zero, as a decimal number
// cut (not rounded) to two places, followed by the translated unit word
// without a space: 1536 -> "1.50KB", 1023 -> "1023B"; 0 gives a null text.
QString sizeToString(quint64 size);

}  // namespace Utililty_Qt
}  // namespace Tarvo

// Two decimals and " GB", " MB", " KB" or " B"; a unit is used only above
// its size (1024 bytes give "1024.00 B").
QString byteSizeToString(quint64 bytes);
// "hh:mm:ss", each part at least two digits; hours are not limited.
QString secondsToTimeString(unsigned int seconds);
// name without any "." + extension, then the local date and time as
// "yyyyMMdd" + separator + "hhmmss", then "." + extension.
QString timeStampedFileName(QString name, QString extension, QString separator);
// name without the characters / \ < > * ? : " |.
QString removeIllegalFileNameChars(const QString& name);
