/*
 * Makes CustomFileInfo and lists of it usable as queued signal arguments.
 */
#include "CustomFileInfo.h"

#include <QList>

void registerCustomFileInfoMetaType() {
    qRegisterMetaType<CustomFileInfo>("CustomFileInfo");
    qRegisterMetaType<QList<CustomFileInfo>>("QList<CustomFileInfo>");
}
