// The value keeper: keys, sharing and the process-wide keepers.
#include <gtest/gtest.h>

#include "CValueKeeper.h"

TEST(ValueKeeper, NewKeysHoldInvalidValues) {
    CValueKeeper keeper;
    // Asking for a key that was never set is allowed and gives an invalid QVariant; the result can
    // also be assigned to, as the next line does.
    EXPECT_FALSE(keeper.Value(5).isValid());
    keeper.Value(5) = 12;
    EXPECT_EQ(keeper.Value(5).toInt(), 12);

    keeper.Value(1) = QStringLiteral("number");
    EXPECT_FALSE(keeper.Value(QStringLiteral("1")).isValid()) << "numbers and names are apart";
    keeper.Value(QStringLiteral("Name")) = 3;
    // Names are compared with case, so "Name" and "name" are two keys.
    EXPECT_FALSE(keeper.Value(QStringLiteral("name")).isValid());
}

TEST(ValueKeeper, CopiesShareUntilWritten) {
    CValueKeeper original;
    original.Value(QStringLiteral("k")) = 1;
    CValueKeeper copy(original);
    EXPECT_EQ(copy.Value(QStringLiteral("k")).toInt(), 1);
    // Writing to the copy must separate it from the original, which keeps its 1.
    copy.Value(QStringLiteral("k")) = 2;
    EXPECT_EQ(original.Value(QStringLiteral("k")).toInt(), 1);
    EXPECT_EQ(copy.parent(), nullptr);
}

TEST(ValueKeeper, ProcessWideKeepers) {
    EXPECT_EQ(CValueKeeper::Instance(), CValueKeeper::Instance());
    CValueKeeper* a = CValueKeeper::NamedInstance(QStringLiteral("a"));
    a->Value(1) = QStringLiteral("kept");
    // Fifty more keepers make the collection grow. The address handed out for "a" must survive
    // that, since callers may hold on to it.
    for (int i = 0; i < 50; ++i) {
        CValueKeeper::NamedInstance(QStringLiteral("filler %1").arg(i));
    }
    EXPECT_EQ(CValueKeeper::NamedInstance(QStringLiteral("a")), a);
    EXPECT_EQ(a->Value(1).toString(), QStringLiteral("kept"));
    EXPECT_NE(CValueKeeper::NamedInstance(QStringLiteral("A")), a);
    // The unnamed keeper is separate from the named ones.
    EXPECT_NE(CValueKeeper::Instance(), a);
}
