/*
 * Checks CBaseException, the shared error object behind GetTarvoException, and the macros that
 * carry failures between the two. TARVO_BOUNDARY turns a thrown exception into a recorded error
 * and a failure value, while TARVO_THROW_LAST_ERROR goes the other way and throws what is
 * recorded. TARVO_WRAP_FOREIGN replaces whatever escapes its body with a CBaseException. The error
 * object outlives a single test, so a fixture releases it around the tests that need a clean
 * start.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "BaseException.h"

namespace {
struct ErrorObjectReset : ::testing::Test {
    void SetUp() override { ReleaseTarvoException(); }
    void TearDown() override { ReleaseTarvoException(); }
};

int sourceLine(const ITarvoException& e) {
    // Starts at -1 so that a GetSource that writes no line shows up as a mismatch.
    int line = -1;
    e.GetSource(&line);
    return line;
}
}  // namespace

TEST(CBaseException, SetWithNullTextsStoresEmptyTexts) {
    CBaseException e;
    e.Set(3, nullptr, 9, nullptr);
    EXPECT_EQ(e.GetCode(), 3);
    EXPECT_STREQ(e.GetMessage(), "");
    int line = 0;
    EXPECT_STREQ(e.GetSource(&line), "");
    EXPECT_EQ(line, 9);
}

TEST(CBaseException, ClearKeepsSource) {
    CBaseException e(5, "msg", 12, "file.cpp");
    // Only the code and the message are reset; file and line stay, so after a Clear the source can
    // still name an older failure.
    e.Clear();
    EXPECT_EQ(e.GetCode(), 0);
    EXPECT_STREQ(e.GetMessage(), "");
    int line = 0;
    EXPECT_STREQ(e.GetSource(&line), "file.cpp");
    EXPECT_EQ(line, 12);
}

TEST(CBaseException, AssignSelfAndOther) {
    CBaseException a(1, "a", 2, "fa");
    // An Assign that emptied its own texts before copying would lose "a" here.
    a.Assign(&a);
    EXPECT_EQ(a.GetCode(), 1);
    EXPECT_STREQ(a.GetMessage(), "a");

    CBaseException b(7, "", 8, "fb");
    a.Assign(&b);
    EXPECT_EQ(a.GetCode(), 7);
    EXPECT_STREQ(a.GetMessage(), "");
    EXPECT_EQ(sourceLine(a), 8);
    int line;
    EXPECT_STREQ(a.GetSource(&line), "fb");
}

TEST(CBaseException, CopiedFromErrorObjectAndCatchableAsInterface) {
    GetTarvoException()->Set(11, "from thread", 33, "t.cpp");
    try {
        throw CBaseException(GetTarvoException());
    } catch (const ITarvoException& e) {
        EXPECT_EQ(e.GetCode(), 11);
        EXPECT_STREQ(e.GetMessage(), "from thread");
        EXPECT_EQ(sourceLine(e), 33);
    }
}

TEST_F(ErrorObjectReset, BoundaryRecordsEachKindAndReturnsFailureValue) {
    struct Case {
        std::function<int()> body;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {[]() -> int { TARVO_THROW(ERR_BAD_INDEX, "Bad index"); }, ERR_BAD_INDEX, "Bad index"},
        {[]() -> int { throw std::runtime_error("x"); }, ERR_STD_EXCEPTION, "x"},
        {[]() -> int { throw 5; }, ERR_UNEXPECTED, "Unknown exception"},
    };
    for (const Case& c : cases) {
        // Without this, a code left by the previous case could satisfy the checks of the next.
        GetTarvoException()->Clear();
        EXPECT_EQ(TARVO_BOUNDARY(-1, c.body), -1);
        EXPECT_EQ(GetTarvoException()->GetCode(), c.code);
        EXPECT_STREQ(GetTarvoException()->GetMessage(), c.message);
    }
    // Success returns the body's value and leaves the error object alone.
    GetTarvoException()->Set(1, "earlier", 0, nullptr);
    EXPECT_EQ(TARVO_BOUNDARY(-1, [] { return 4; }), 4);
    EXPECT_EQ(GetTarvoException()->GetCode(), 1);
}

TEST(WrapForeign, ConvertsForeignExceptionsAndSwallowsInnerCodes) {
    try {
        TARVO_WRAP_FOREIGN([] { throw std::logic_error("bad"); });
        FAIL();
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_STD_EXCEPTION);
        EXPECT_STREQ(e.GetMessage(), "bad");
    }
    try {
        // The body's own CBaseException is not passed through: its code and the text "inner" are
        // both replaced.
        TARVO_WRAP_FOREIGN([] { TARVO_THROW(ERR_BAD_INDEX, "inner"); });
        FAIL();
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_UNEXPECTED);
        EXPECT_STREQ(e.GetMessage(), "Unexpected error");
    }
    EXPECT_EQ(TARVO_WRAP_FOREIGN([] { return 3; }), 3);
}

TEST_F(ErrorObjectReset, CallersRuleCopiesOrNamesTheCall) {
    // A recorded code other than 0 wins over the macro's text, so the original cause reaches the
    // catcher; the text serves only when the code is 0.
    GetTarvoException()->Set(10021011, "process handle is null", 4, "p.cpp");
    try {
        TARVO_THROW_LAST_ERROR("Can't AddTask");
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), 10021011);
        EXPECT_STREQ(e.GetMessage(), "process handle is null");
    }
    GetTarvoException()->Clear();
    try {
        TARVO_THROW_LAST_ERROR("Can't AddTask");
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_UNEXPECTED);
        EXPECT_STREQ(e.GetMessage(), "Can't AddTask");
    }
}

TEST_F(ErrorObjectReset, DescribeLastException) {
    // Code 0 means no error, whatever message and source are stored beside it.
    GetTarvoException()->Set(0, "ignored", 3, "f");
    EXPECT_EQ(describe_last_exception(), "");
    GetTarvoException()->Set(5, "x", 7, "f");
    EXPECT_EQ(describe_last_exception(), "[!!! Exception Code: 5\nMsg: x\nFile: f\nLine: 7 !!!]");
}
