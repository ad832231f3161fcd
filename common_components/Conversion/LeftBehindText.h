// What the user is told of the files and folders the program's sweeps left
// in place (LeftBehind.h): each named, marked where a file manager hides it
// (its name, or a folder's above it, begins with a dot), why it stays and
// that the user may remove it, in words for one or for more.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <climits>

class LeftBehindText {
    Q_DECLARE_TR_FUNCTIONS(LeftBehindText)

public:
    // The whole text for paths (at least one): the first `named` of them
    // named, the others counted.
    static QString describe(const QStringList& paths, int named = INT_MAX);
};
