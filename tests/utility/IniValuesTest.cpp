// Single values of INI files.
#include <gtest/gtest.h>

#include <QFile>

#include "TestSupport.h"
#include "iniutils.h"

TEST(IniValues, MissingFileReadsAsNullAndIsNotCreated) {
    TestSupport::TempDir folder;
    const QString file = QString::fromStdString(folder.file("absent.ini"));
    // Null, not merely empty, is what tells a missing file apart from a missing key; the next test
    // pins the other half of that rule.
    EXPECT_TRUE(readIniValue(file, QStringLiteral("a/b")).isNull());
    EXPECT_FALSE(QFile::exists(file));
}

TEST(IniValues, WrittenValuesAreReadBackByGroupAndKey) {
    TestSupport::TempDir folder;
    const QString file = QString::fromStdString(folder.file("values.ini"));
    writeIniValue(file, QStringLiteral("Group/Key"), QStringLiteral("value one"));
    writeIniValue(file, QStringLiteral("Top"), QStringLiteral("2"));
    EXPECT_EQ(QStringLiteral("value one"), readIniValue(file, QStringLiteral("Group/Key")));
    EXPECT_EQ(QStringLiteral("2"), readIniValue(file, QStringLiteral("Top")));
    // The file exists but lacks the key, so the answer is empty without being null. Callers that
    // test isNull() depend on this difference.
    const QString missing = readIniValue(file, QStringLiteral("Group/Other"));
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_FALSE(missing.isNull());
    // Checks the raw text as well: the part before the slash becomes a section, and a value with a
    // space is stored without quotes.
    const std::string text = TestSupport::readFile(file.toStdString());
    EXPECT_NE(std::string::npos, text.find("[Group]")) << text;
    EXPECT_NE(std::string::npos, text.find("Key=value one")) << text;
}
