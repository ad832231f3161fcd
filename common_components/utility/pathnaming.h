// Unique names for output files and disc images. Names are made unique only
// against what exists on disk when called and what the caller says it has
// promised; nothing is reserved.
// Any thread.
#pragma once

#include <functional>
#include <string>

#include <QString>

// dstPathUTF8 itself when nothing (file, folder or link) exists there;
// otherwise the first free path "<folder>/<orgName>(n)<extension>" in the
// destination's folder (made absolute), counting from 0. When the
// destination's own name continues orgName with "(k)", numbering continues
// from k + 1. Null arguments count as empty texts.
// Every name it answers fits the destination folder's file system: a longer
// destination name is cut before its extension, and orgName is cut where it
// and the number would not fit, on whole UTF-8 characters.
std::string makePath(const char* orgNameUTF8, const char* dstPathUTF8);
// As makePath, a path also counting as taken where promised answers true
// for it: paths already given to jobs that have not written them yet
// (promised sees each candidate as makePath would answer it). An empty
// promised asks the disk alone.
std::string makePath(const char* orgNameUTF8, const char* dstPathUTF8,
                     const std::function<bool(const std::string&)>& promised);

// The longest file name, in UTF-8 bytes, the file system of folder takes.
int fileNameLimit(const QString& folder);

// text cut to at most bytes bytes of UTF-8 on whole characters (empty for
// bytes below one).
QString cutToUtf8Bytes(const QString& text, int bytes);

// path itself when no file of that name exists; otherwise path without any
// ".iso", then separator and a counter from 1, then ".iso", for the first
// counter whose file does not exist. separator is one character ("_" gives
// disc_1.iso) or two pieces joined by "|" ("(|)" gives disc(1).iso).
QString uniqueIsoFileName(QString separator, QString path);
