// The task properties dialog: the texts of its fields, the movies and
// streams of a task with two movies, choosing entries, OK, and Cancel or
// Escape with the question after a change; rates a stream does not tell;
// the form's size.
#pragma once

#include <QObject>

class PropertiesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void fieldTexts_data();
    void fieldTexts();
    void showsTheTasksChoice();
    void choosingEntriesKeepsTheOthers();
    void okWritesTheChoice();
    void cancelAsksOnlyAfterAChange_data();
    void cancelAsksOnlyAfterAChange();
    void ratesNotToldReadAsZero();
    void formKeepsItsSize();
    void withoutATaskEverythingIsEmpty();
};
