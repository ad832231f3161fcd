// Single values of INI files (QSettings INI format). A key "group/name"
// addresses name inside group. Thread: any.
#pragma once

#include <QString>

// Stores value as text; the file is written before the call returns.
void writeIniValue(QString iniFile, QString key, QString value);
// The value as text: a null text when the file does not exist (nothing is
// created), an empty one when the key is missing.
QString readIniValue(QString iniFile, QString key);
