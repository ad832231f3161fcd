/*
 * Declares the Qt Test suite which checks that vanished files and folders are reported once, under
 * their registered path, and other changes not.
 */
#pragma once

#include <QObject>

class VanishedSourceWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void deletedFileIsReportedOnce();
    void changedFileIsNotReported();
    void renamedFolderIsReportedAsRegistered_data();
    void renamedFolderIsReportedAsRegistered();
    void emptyAndMissingPathsOnlyWarn();
    void samePathTwiceIsWatchedOnce();
    void threadEndsWithTheLastPathAndRestarts();
    void reportOfAnUnregisteredPathIsDropped();
};
