// ImportFailures: the files one import could not take, by reason, and the
// one text that names them all, each with why, for the closing error box.
//
// Names are file names with their extension, without the folder, in the
// order they failed. A plain value; the GUI thread builds the texts (tr).
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class ImportFailures {
    Q_DECLARE_TR_FUNCTIONS(MyMainWindow)
public:
    struct Unreadable {
        QString name;
        QString reason;  // translated, for the user
    };

    // No importer could be made, or the file is a program.
    QList<Unreadable> unreadable;
    // The media is encrypted.
    QStringList protectedFiles;
    // The configured formats do not permit its suffix.
    QStringList unrecognised;

    // The file at path could not be read; engineText is the AV manager's
    // account of why (may be empty). The reason kept is what the file
    // itself shows (missing, not readable, empty) or else what the manager
    // found, in the user's words where it is a known case.
    void addUnreadable(const QString& path, const QString& engineText);
    // The file at path is a program, not media.
    void addProgram(const QString& path);

    bool isEmpty() const;
    // The main text of the error box: the title and how many files failed,
    // pointing to the details.
    QString summary() const;
    // The details of the error box: one block per non-empty list, in the
    // order unreadable, protected, unrecognised, every file on a line of
    // its own with its reason. A DVD's own files are pointed to the disc
    // import where the product kind has one.
    QString text(int productKind) const;
};
