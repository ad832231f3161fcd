#pragma once

#include <QObject>
#include <QString>

class FreeSpaceWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void limitsDecideTheReport_data();
    void limitsDecideTheReport();
    void anEntryIsReportedOnceUntilRegisteredAgain();
    void onlyExistingPathsAreRegistered();
    void theEntrysOwnFolderIsMeasured();
    void removingTheLastEntryEndsTheThread();
    void watchingGoesOnWhenTheFolderIsReplaced();
    void aVanishedFolderCanBeRemoved();
    void realFreeSpaceOfATemporaryFolder();
    void realFreeSpaceOfASmallFileSystemFillingUp();

public:
    // The child's side of realFreeSpaceOfASmallFileSystemFillingUp, run in
    // a mount namespace with a small file system mounted on folder: 0 when
    // the watcher reported nothing while there was room and reported the
    // folder once it was filled, 1 otherwise.
    static int fillUpChild(const QString& folder);
};
