// What the user is told of the files and folders the program's sweeps left
// in place (LeftBehind.h): each named, marked where a file manager hides it
// (its name, or a folder's above it, begins with a dot), why it stays and
// that the user may remove it, in words for one or for more; a finished
// part of a series with the parts not at their names.
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <climits>

#include "LeftBehind.h"

class LeftBehindText {
    Q_DECLARE_TR_FUNCTIONS(LeftBehindText)

public:
    // The whole text for told (at least one): of each kind of reason the
    // first `named` paths named, the others counted.
    static QString describe(const QList<LeftBehind::Told>& told, int named = INT_MAX);
    // Every path of told, one a line.
    static QString paths(const QList<LeftBehind::Told>& told);
};
