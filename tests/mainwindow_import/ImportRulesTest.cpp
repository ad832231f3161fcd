// The import's rules without a window: which suffixes the configured formats
// permit, the names given to chapter tasks, the text of the error box, and
// the folder scans' choice and order of files.
#include <unistd.h>

#include <QDir>
#include <QtTest>

#include "ImportFailures.h"
#include "ImportFixtures.h"
#include "ImportFormatRule.h"
#include "ImportNaming.h"
#include "ImportTestRegistry.h"
#include "MediaFolderScan.h"

class ImportRulesTest : public QObject {
    Q_OBJECT
private slots:
    void formatRule_data();
    void formatRule();
    void specialSuffixes_data();
    void specialSuffixes();
    void chapterNames_data();
    void chapterNames();
    void failureText();
    void recursiveScanOrder();
    void flatScanOrderAndChoice();
    void scanOfMissingFolderAndLinkLoop();
};

void ImportRulesTest::formatRule_data() {
    QTest::addColumn<QString>("permitted");
    QTest::addColumn<QString>("forbidden");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("permits");

    // Every test looks for one text inside another, ignoring case.
    const QString list = QStringLiteral("*.mp4 *.mkv;*.AVI");
    QTest::newRow("listed") << list << ""
                            << "mp4" << true;
    QTest::newRow("listed, other case") << list << ""
                                        << "MKV" << true;
    QTest::newRow("listed in capitals") << list << ""
                                        << "avi" << true;
    QTest::newRow("beginning of a listed one") << list << ""
                                               << "mp" << true;
    QTest::newRow("listed one is its beginning") << list << ""
                                                 << "mp4x" << false;
    QTest::newRow("no suffix tests \"*.\"") << list << ""
                                          << "" << true;
    QTest::newRow("not listed") << list << ""
                                << "txt" << false;
    QTest::newRow("forbidden wins") << list << "*.mkv"
                                    << "mkv" << false;
    QTest::newRow("forbidden holds it") << list << "*.mkvx"
                                        << "mkv" << false;
    QTest::newRow("forbidden does not hold it") << list << "*.mk"
                                                << "mkv" << true;
    QTest::newRow("no suffix, a forbidden pattern") << list << "*.wmv"
                                                    << "" << false;
    QTest::newRow("all files") << "*.*"
                               << ""
                               << "exe" << true;
    QTest::newRow("all files, no suffix") << "*.*"
                                          << ""
                                          << "" << true;
    QTest::newRow("all files but one") << "*.*"
                                       << "*.exe"
                                       << "EXE" << false;
    QTest::newRow("all files, forbidden without suffix") << "*.*"
                                                         << "*."
                                                         << "" << false;
    QTest::newRow("a lone star is no pattern of all") << "*"
                                                      << ""
                                                      << "mp4" << false;
    QTest::newRow("empty list") << ""
                                << ""
                                << "mp4" << false;
}

void ImportRulesTest::formatRule() {
    QFETCH(QString, permitted);
    QFETCH(QString, forbidden);
    QFETCH(QString, suffix);
    QFETCH(bool, permits);
    const ImportFormatRule rule(permitted, forbidden);
    QCOMPARE(rule.permits(suffix), permits);
    QCOMPARE(rule.permitsFile(QStringLiteral("/some/folder/name.") + suffix), permits);
}

void ImportRulesTest::specialSuffixes_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("program");
    QTest::addColumn<bool>("discImage");
    QTest::addColumn<bool>("mxf");
    QTest::newRow("exe") << "EXE" << true << false << false;
    QTest::newRow("holds exe") << "exe1" << true << false << false;
    QTest::newRow("iso") << "iso" << false << true << false;
    QTest::newRow("holds iso") << "ISO2" << false << true << false;
    QTest::newRow("mxf") << "Mxf" << false << false << true;
    QTest::newRow("holds mxf") << "mxf_" << false << false << true;
    QTest::newRow("ifo") << "IFO" << false << false << false;
    QTest::newRow("none") << "" << false << false << false;
}

void ImportRulesTest::specialSuffixes() {
    QFETCH(QString, suffix);
    QFETCH(bool, program);
    QFETCH(bool, discImage);
    QFETCH(bool, mxf);
    QCOMPARE(ImportFormatRule::isProgramSuffix(suffix), program);
    QCOMPARE(ImportFormatRule::isDiscImageSuffix(suffix), discImage);
    QCOMPARE(ImportFormatRule::isMxfSuffix(suffix), mxf);
}

void ImportRulesTest::chapterNames_data() {
    QTest::addColumn<QString>("chapter");
    QTest::addColumn<QString>("destination");
    // Blanks stay where the cuts leave them.
    QTest::newRow("tag and extension") << "Intro [EN].mkv"
                                       << "film_Intro ";
    QTest::newRow("plain") << "Part two"
                           << "film_Part two";
    QTest::newRow("blanks around") << " Part two "
                                   << "film_ Part two ";
    QTest::newRow("extension only") << "Credits.mkv"
                                    << "film_Credits";
    QTest::newRow("a dot in the name") << "Act 1.5 [FR]"
                                       << "film_Act 1";
    QTest::newRow("tag first") << "[EN] Intro"
                               << "film_";
    QTest::newRow("empty") << ""
                           << "film_";
}

void ImportRulesTest::chapterNames() {
    QFETCH(QString, chapter);
    QFETCH(QString, destination);
    QCOMPARE(chapterDestName(QStringLiteral("film"), chapter), destination);
}

void ImportRulesTest::failureText() {
    ImportFailures failures;
    QVERIFY(failures.isEmpty());
    QCOMPARE(failures.text(4), QString());

    failures.unreadable = QStringList{"a.mp4", "b c.avi"};
    failures.protectedFiles = QStringList{"drm.mp4"};
    failures.unrecognised = QStringList{"notes.txt", "VTS_01_0.BUP", "README"};
    QVERIFY(!failures.isEmpty());
    const QString head = QStringLiteral(
        "The following 2 video(s) can not be read temporarily : \n\"a.mp4\"  ,  \"b c.avi\"\n \n"
        "\nDRM protected files can not be loaded to the software. The following 1 DRM file(s) "
        "can not be imported : \n\"drm.mp4\"\n \n");
    // The unrecognised files in the words of each product; the DVD and the
    // Blu-ray product name none of them.
    const struct {
        int kind;
        QString unrecognised;
    } products[] = {
        {1, QStringLiteral("\nThe following 3 files can't be recognized.The mentioned video "
                           "files:\n\nnotes.txt,  VTS_01_0.BUP,  README.")},
        {2, QString()},
        {3, QString()},
        {4, QStringLiteral("\nThe following 3 files can't be imported. Please choose ISO/IFO "
                           "option to add files.The mentioned video files:\n\nnotes.txt,  "
                           "VTS_01_0.BUP,  README.")},
    };
    for (const auto& product : products) {
        QCOMPARE(failures.text(product.kind), head + product.unrecognised);
    }

    // Only unrecognised files: nothing to detail in the DVD product.
    failures = ImportFailures();
    failures.unrecognised = QStringList{"notes.txt"};
    QVERIFY(!failures.isEmpty());
    QCOMPARE(failures.text(2), QString());

    // A name holding a place marker stays as it is.
    failures = ImportFailures();
    failures.unreadable = QStringList{"%2 odd %1.bin", "b.avi"};
    failures.unrecognised = QStringList{"%3.x"};
    QCOMPARE(failures.text(1),
             QStringLiteral("The following 2 video(s) can not be read temporarily : \n"
                            "\"%2 odd %1.bin\"  ,  \"b.avi\"\n \n"
                            "\nThe following 1 files can't be recognized.The mentioned video "
                            "files:\n\n%3.x."));
}

void ImportRulesTest::recursiveScanOrder() {
    const QString root = QDir::tempPath() + QStringLiteral("/scan_order");
    QDir(root).removeRecursively();
    for (const char* name : {"x.avi", "Y.mp4", "b.txt", "sub/y.avi", "sub/deeper/z.mkv",
                             "Sub2/w.MKV", ".hidden/h.mp4", ".shy.mp4", "movie.mp"}) {
        QVERIFY(ImportFixtures::writeText(root + "/" + name, "x"));
    }
    const ImportFormatRule rule(QStringLiteral("*.avi *.mkv *.mp4"), QString());
    QStringList found;
    QVERIFY(scanMediaFolder(root, true, rule, &found));
    // Folders first, by name with case ("Sub2" before "sub"); each folder
    // walked where it is met; hidden entries and suffixes the list does not
    // hold left out ("mp" is held by "*.mp4").
    const QStringList expected = {root + "/Sub2/w.MKV", root + "/sub/deeper/z.mkv",
                                  root + "/sub/y.avi", root + "/Y.mp4",
                                  root + "/movie.mp",  root + "/x.avi"};
    QCOMPARE(found, expected);
    QDir(root).removeRecursively();
}

void ImportRulesTest::flatScanOrderAndChoice() {
    const QString root = QDir::tempPath() + QStringLiteral("/scan_flat");
    QDir(root).removeRecursively();
    for (const char* name : {"b.avi", "A.mkv", "c.MP4", "sub/d.avi", "e.txt", "f"}) {
        QVERIFY(ImportFixtures::writeText(root + "/" + name, "x"));
    }
    QStringList found{QStringLiteral("kept")};
    QVERIFY(scanMediaFolder(root, false, ImportFormatRule("*.avi *.mkv *.mp4", ""), &found));
    // A file without a suffix is taken: its empty suffix is in every list.
    QCOMPARE(found, (QStringList{"kept", root + "/A.mkv", root + "/b.avi", root + "/c.MP4",
                                 root + "/f"}));

    // "All files" takes every file, with a suffix or without, but those
    // the import refuses.
    found.clear();
    QVERIFY(scanMediaFolder(root, false, ImportFormatRule("*.*", ""), &found));
    QCOMPARE(found, (QStringList{root + "/A.mkv", root + "/b.avi", root + "/c.MP4", root + "/e.txt",
                                 root + "/f"}));
    found.clear();
    QVERIFY(scanMediaFolder(root, false, ImportFormatRule("*.*", "*.TXT"), &found));
    QCOMPARE(found,
             (QStringList{root + "/A.mkv", root + "/b.avi", root + "/c.MP4", root + "/f"}));
    QDir(root).removeRecursively();
}

void ImportRulesTest::scanOfMissingFolderAndLinkLoop() {
    QStringList found;
    const ImportFormatRule rule(QStringLiteral("*.mp4"), QString());
    QVERIFY(!scanMediaFolder(QDir::tempPath() + "/no_such_folder", true, rule, &found));
    QVERIFY(!scanMediaFolder(QString(), false, rule, &found));
    QVERIFY(found.isEmpty());

    // A link back to a folder being walked is not walked again.
    const QString root = QDir::tempPath() + QStringLiteral("/scan_loop");
    QDir(root).removeRecursively();
    QVERIFY(ImportFixtures::writeText(root + "/inner/a.mp4", "x"));
    QCOMPARE(symlink(root.toUtf8().constData(), (root + "/inner/back").toUtf8().constData()), 0);
    QVERIFY(scanMediaFolder(root, true, rule, &found));
    QCOMPARE(found, QStringList{root + "/inner/a.mp4"});
    QDir(root).removeRecursively();
}

IMPORT_TEST(ImportRulesTest)
#include "ImportRulesTest.moc"
