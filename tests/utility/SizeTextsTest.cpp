// Size and time texts, time-stamped names and file-name cleaning.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include "sizetexts.h"

struct SizeCase {
    quint64 size;
    const char* text;
};

class SizeToString : public ::testing::TestWithParam<SizeCase> {};

// The size in its largest unit as a real decimal fraction (not the next
// unit's raw count behind a point), cut to two places.
TEST_P(SizeToString, ShowsTheLargestUnitWithTwoDecimals) {
    EXPECT_EQ(QString::fromLatin1(GetParam().text),
              Tarvo::Utililty_Qt::sizeToString(GetParam().size));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeToString,
                         ::testing::Values(SizeCase{500, "500B"}, SizeCase{1023, "1023B"},
                                           SizeCase{1024, "1.00KB"}, SizeCase{1536, "1.50KB"},
                                           SizeCase{1048575, "1023.99KB"},
                                           SizeCase{1048576, "1.00MB"},
                                           SizeCase{1073741824ULL + 5 * 1048576ULL, "1.00GB"},
                                           SizeCase{3 * 1073741824ULL / 2, "1.50GB"},
                                           SizeCase{5000ULL * 1073741824ULL, "5000.00GB"}));

TEST(SizeToString, ZeroIsANullText) {
    EXPECT_TRUE(Tarvo::Utililty_Qt::sizeToString(0).isNull());
}

TEST(ByteSizeToString, UsesAUnitOnlyAboveItsSize) {
    EXPECT_EQ(QStringLiteral("0.00 B"), byteSizeToString(0));
    EXPECT_EQ(QStringLiteral("1024.00 B"), byteSizeToString(1024));
    EXPECT_EQ(QStringLiteral("1.00 KB"), byteSizeToString(1025));
    EXPECT_EQ(QStringLiteral("1024.00 KB"), byteSizeToString(1048576));
    EXPECT_EQ(QStringLiteral("1.50 MB"), byteSizeToString(1572864));
    EXPECT_EQ(QStringLiteral("1024.00 MB"), byteSizeToString(1073741824ULL));
    EXPECT_EQ(QStringLiteral("1.00 GB"), byteSizeToString(1073741825ULL));
}

TEST(SecondsToTimeString, PadsEachPartAndLeavesHoursOpen) {
    EXPECT_EQ(QStringLiteral("00:00:00"), secondsToTimeString(0));
    EXPECT_EQ(QStringLiteral("00:00:59"), secondsToTimeString(59));
    EXPECT_EQ(QStringLiteral("01:00:00"), secondsToTimeString(3600));
    EXPECT_EQ(QStringLiteral("23:59:59"), secondsToTimeString(86399));
    EXPECT_EQ(QStringLiteral("100:00:00"), secondsToTimeString(360000));
}

TEST(TimeStampedFileName, DropsEveryExtensionAndAddsTheTime) {
    const QDateTime before = QDateTime::currentDateTime();
    const QString name = timeStampedFileName(QStringLiteral("a.mp4.mp4"), QStringLiteral("mp4"),
                                             QStringLiteral("_"));
    const QDateTime after = QDateTime::currentDateTime();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^a(\\d{8}_\\d{6})\\.mp4$")).match(name);
    ASSERT_TRUE(match.hasMatch()) << name.toStdString();
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd_hhmmss"));
    EXPECT_GE(stamp.toSecsSinceEpoch(), before.toSecsSinceEpoch());
    EXPECT_LE(stamp.toSecsSinceEpoch(), after.toSecsSinceEpoch());
    // The extension is removed only where it follows a dot, case-sensitively.
    EXPECT_TRUE(
        timeStampedFileName(QStringLiteral("clip.MP4"), QStringLiteral("mp4"), QStringLiteral("-"))
            .startsWith(QStringLiteral("clip.MP4")));
}

TEST(RemoveIllegalFileNameChars, RemovesTheReservedCharacters) {
    EXPECT_EQ(QStringLiteral("abc.mp4"), removeIllegalFileNameChars(QStringLiteral("a:b*c?.mp4")));
    EXPECT_EQ(QStringLiteral("DiscTitle 1"),
              removeIllegalFileNameChars(QStringLiteral("Disc/\\<Title>\" |1")));
    EXPECT_EQ(QStringLiteral("plain name"),
              removeIllegalFileNameChars(QStringLiteral("plain name")));
}
