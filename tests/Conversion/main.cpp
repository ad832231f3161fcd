// Runs the watcher suites; "--fill-up-child <folder>" is the child side of
// the small-file-system case, started by that case in a mount namespace.
#include <QCoreApplication>
#include <QtTest>

#include "FreeSpaceWatcherTest.h"
#include "VanishedSourceWatcherTest.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--fill-up-child") == 0) {
        return FreeSpaceWatcherTest::fillUpChild(QString::fromLocal8Bit(argv[2]));
    }
    int failed = 0;
    VanishedSourceWatcherTest vanished;
    failed += QTest::qExec(&vanished, argc, argv);
    FreeSpaceWatcherTest freeSpace;
    failed += QTest::qExec(&freeSpace, argc, argv);
    return failed;
}
