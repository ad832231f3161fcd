// Where the parts of a split output go and how a part's stretch is read.
#include <QtTest>

#include "ImportTestRegistry.h"
#include "SplitOutput.h"

class SplitOutputTest : public QObject {
    Q_OBJECT
private slots:
    void partPaths_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/out/movie.mp4"
                               << "/out/movie"
                               << "/out/movie/movie_Part2.mp4"
                               << "movie_Part2";
        // Only the file's final extension goes; the folders and the name
        // keep theirs.
        QTest::newRow("dots elsewhere") << "/out/x.mp4files/my.mp4.clip.mp4"
                                        << "/out/x.mp4files/my.mp4.clip"
                                        << "/out/x.mp4files/my.mp4.clip/my.mp4.clip_Part2.mp4"
                                        << "my.mp4.clip_Part2";
        QTest::newRow("no extension") << "/out/movie"
                                      << "/out/movie"
                                      << "/out/movie/movie_Part2"
                                      << "movie_Part2";
    }
    void partPaths() {
        QFETCH(QString, output);
        QFETCH(QString, folder);
        QFETCH(QString, second);
        QFETCH(QString, name);
        QCOMPARE(SplitOutput::partFolder(output), folder);
        QCOMPARE(SplitOutput::partPath(output, 2), second);
        QCOMPARE(SplitOutput::partName(output, 2), name);
    }

    void segments_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("whole numbers") << "0-20000" << true << 0 << 20000;
        QTest::newRow("general format") << "1.2e+06-2.4e+06" << true << 1200000 << 2400000;
        QTest::newRow("fractions truncated") << "999.9-1999.9" << true << 999 << 1999;
        QTest::newRow("one number") << "12" << false << -7 << -7;
        QTest::newRow("three parts") << "1-2-3" << false << -7 << -7;
        QTest::newRow("not numbers") << "a-b" << false << -7 << -7;
    }
    void segments() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, start);
        QFETCH(int, end);
        int startMs = -7;
        int endMs = -7;
        QCOMPARE(SplitOutput::parseSegment(text, &startMs, &endMs), ok);
        QCOMPARE(startMs, start);
        QCOMPARE(endMs, end);
    }
};

IMPORT_TEST(SplitOutputTest)
#include "SplitOutputTest.moc"
