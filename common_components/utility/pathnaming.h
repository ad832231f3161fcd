// Unique names for output files and disc images. Names are made unique only
// against what exists on disk when called; nothing is reserved.
// Any thread.
#pragma once

#include <string>

#include <QString>

// dstPathUTF8 itself when nothing (file, folder or link) exists there;
// otherwise the first free path "<folder>/<orgName>(n)<extension>" in the
// destination's folder (made absolute), counting from 0. When the
// destination's own name continues orgName with "(k)", numbering continues
// from k + 1. Null arguments count as empty texts.
std::string makePath(const char* orgNameUTF8, const char* dstPathUTF8);

// path itself when no file of that name exists; otherwise path without any
// ".iso", then separator and a counter from 1, then ".iso", for the first
// counter whose file does not exist. separator is one character ("_" gives
// disc_1.iso) or two pieces joined by "|" ("(|)" gives disc(1).iso).
QString uniqueIsoFileName(QString separator, QString path);
