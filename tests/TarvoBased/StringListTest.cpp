/*
 * Tests the string object CStringImpl and the list CStringsImpl, which owns the objects added to
 * it. Failing list calls return -1, false or null and leave a code and message in the error object
 * behind GetTarvoException(). That object outlives a single test, so the fixture resets it before
 * and after each one. TracedString logs its own destruction, which lets the tests follow
 * ownership: an accepted object is destroyed by the list, a refused one stays with the caller.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "BaseException.h"
#include "StringImpl.h"

using TarvoBased::CStringImpl;
using TarvoBased::CStringsImpl;

namespace {

// Adds the arena bytes in use to the mmapped bytes, because a large string may be served from
// either.
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A string that reports its release, and can be made to answer no text.
class TracedString : public CStringImpl {
public:
    // The log is borrowed and written to by the destructor, so it must outlive the string. The
    // name is kept apart from the text, so the log shows the original name even after SetText.
    TracedString(const char* text, std::vector<std::string>* released)
        : released_(released), name_(text) {
        SetText(text);
    }
    // Entries are added at destruction, so the order in the log is the order in which the list let
    // its items go.
    ~TracedString() override { released_->push_back(name_); }
    const char* GetStr() const override { return nullText ? nullptr : CStringImpl::GetStr(); }

    bool nullText = false;

private:
    std::vector<std::string>* released_;
    std::string name_;
};

// Gives each test an empty list and an empty release log.
class StringList : public ::testing::Test {
protected:
    void SetUp() override { ReleaseTarvoException(); }
    // The list goes first, while the log its traced items write to still exists; members are
    // destroyed after TearDown. The pointer must be valid here, so a test that releases the list
    // itself has to put a new one in its place.
    void TearDown() override {
        list->Release();
        ReleaseTarvoException();
    }

    int errorCode() const { return GetTarvoException()->GetCode(); }
    // Needs a text from every item, as a std::string can't be built from null; don't call it while
    // a silent item is in the list. GetCount also clears the error object, so read the error code
    // before calling this.
    std::vector<std::string> texts() {
        std::vector<std::string> result;
        for (int i = 0; i < list->GetCount(); ++i) {
            result.push_back(list->Item(i)->GetStr());
        }
        return result;
    }
    // The caller owns the new string until the list accepts it.
    IString* traced(const char* text) { return new TracedString(text, &released); }

    std::vector<std::string> released;
    IStrings* list = new CStringsImpl;
};

}  // namespace

TEST(StringImpl, TextOperations) {
    CStringImpl s;
    // A string that was never set answers empty text, not null.
    EXPECT_STREQ(s.GetStr(), "");
    EXPECT_TRUE(s.IsEmpty());

    s.SetText("abc");
    EXPECT_STREQ(s.GetStr(), "abc");
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s.GetSize(), 3);
    EXPECT_EQ(s.GetData(), s.GetStr());
    EXPECT_FALSE(s.IsEmpty());

    s.Append("de");
    // The length cuts the text: only "fg" of "fgh" is added.
    s.Append("fgh", 2);
    EXPECT_STREQ(s.GetStr(), "abcdefg");

    s.SetText("xyz", 2);
    EXPECT_STREQ(s.GetStr(), "xy");

    // The argument points into the buffer being replaced, so the string must not free or overwrite
    // it before copying. The Append below has the same problem when its buffer grows: "xy" plus
    // itself must give "xyxy".
    s.SetText(s.GetStr());  // from its own text
    s.Append(s.GetStr());
    EXPECT_STREQ(s.GetStr(), "xyxy");

    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_STREQ(s.GetStr(), "");
}

TEST(StringImpl, ExplicitLengthKeepsEmbeddedZeros) {
    CStringImpl s;
    // With an explicit length the zero counts as content: the length is 3, but GetStr read as a C
    // string stops after "a". Use GetData with GetLength to get all the bytes.
    s.SetText("a\0b", 3);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_STREQ(s.GetStr(), "a");
    EXPECT_EQ(std::string(s.GetData(), s.GetLength()), std::string("a\0b", 3));

    s.Append("\0c", 2);
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(std::string(s.GetData(), s.GetLength()), std::string("a\0b\0c", 5));
    EXPECT_EQ(s.GetData()[s.GetLength()], '\0');  // still zero-terminated
}

TEST(StringImpl, UsableThroughTheInterface) {
    IString* s = new CStringImpl;
    s->SetText("one");
    s->Append(" two");
    EXPECT_STREQ(s->GetStr(), "one two");
    s->Release();
}

// The order of calls sets the indexes: "b" and "d" take 0 and 1, "a" pushes them to 1 and 2, then
// "c" at 2 moves "d" to 3, and "e" lands at 4.
TEST_F(StringList, AddInsertAndItemKeepOrder) {
    EXPECT_EQ(list->AddText("b"), 0);
    EXPECT_EQ(list->Add(traced("d")), 1);
    EXPECT_EQ(list->InsertText(0, "a"), 0);
    EXPECT_EQ(list->Insert(2, traced("c")), 2);
    EXPECT_EQ(list->InsertText(list->GetCount(), "e"), 4);  // index == count appends
    EXPECT_EQ(errorCode(), 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(StringList, SameTextTwiceIsTwoItems) {
    EXPECT_EQ(list->AddText("x"), 0);
    EXPECT_EQ(list->AddText("x"), 1);
    IString* other = traced("x");
    EXPECT_EQ(list->Add(other), 2);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->IndexOfText("x"), 0);
    // The object searched for sits at index 2, yet the answer is 0, the first item with an equal
    // text.
    EXPECT_EQ(list->IndexOf(other), 0);  // by text, not by object
}

TEST_F(StringList, FailuresReturnFailureValueRecordCodeAndKeepList) {
    ASSERT_EQ(list->AddText("a"), 0);
    IString* held = traced("held");
    // Equal texts may repeat, but the same object may not be added twice: the list releases each
    // item it holds, and a double entry would be released twice.
    ASSERT_EQ(list->Add(held), 1);
    IString* spare = traced("spare");

    struct Case {
        const char* name;
        std::function<bool()> failed;  // called once; true when the failure value came back
        int code;
        const char* message;
    };
    // The list holds two items throughout, so 2 is the first bad index for Remove and Item. Insert
    // still accepts 2, as appending, and its first bad index is 3.
    const Case cases[] = {
        {"Insert count+1", [&] { return list->Insert(3, spare) == -1; }, ERR_BAD_INDEX,
         "Bad index"},
        {"Insert -1", [&] { return list->Insert(-1, spare) == -1; }, ERR_BAD_INDEX, "Bad index"},
        {"Insert null", [&] { return list->Insert(0, nullptr) == -1; }, ERR_BAD_POINTER,
         "Bad pointer"},
        {"Insert held", [&] { return list->Insert(0, held) == -1; }, ERR_DUPLICATED,
         "Resource duplicated"},
        {"Add held", [&] { return list->Add(held) == -1; }, ERR_DUPLICATED, "Resource duplicated"},
        {"Add null", [&] { return list->Add(nullptr) == -1; }, ERR_BAD_POINTER, "Bad pointer"},
        {"AddText null", [&] { return list->AddText(nullptr) == -1; }, ERR_BAD_POINTER,
         "Bad pointer"},
        {"InsertText null", [&] { return list->InsertText(0, nullptr) == -1; }, ERR_BAD_POINTER,
         "Bad pointer"},
        {"InsertText bad index", [&] { return list->InsertText(5, "z") == -1; }, ERR_BAD_INDEX,
         "Bad index"},
        {"Remove count", [&] { return !list->Remove(2); }, ERR_BAD_INDEX, "Bad index"},
        {"Remove -1", [&] { return !list->Remove(-1); }, ERR_BAD_INDEX, "Bad index"},
        {"Item count", [&] { return list->Item(2) == nullptr; }, ERR_BAD_INDEX, "Bad index"},
        {"Item -1", [&] { return list->Item(-1) == nullptr; }, ERR_BAD_INDEX, "Bad index"},
        {"IndexOf null", [&] { return list->IndexOf(nullptr) == -1; }, ERR_BAD_POINTER,
         "Bad pointer"},
        {"IndexOfText null", [&] { return list->IndexOfText(nullptr) == -1; }, ERR_BAD_POINTER,
         "Bad pointer"},
        {"IndexOfText missing", [&] { return list->IndexOfText("nope") == -1; }, ERR_NOT_FOUND,
         "The request resource does not exist"},
        {"IndexOfText other case", [&] { return list->IndexOfText("A") == -1; }, ERR_NOT_FOUND,
         "The request resource does not exist"},
        {"IndexOf missing", [&] { return list->IndexOf(spare) == -1; }, ERR_NOT_FOUND,
         "The request resource does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An older error is planted so that the code checked below must come from this call. The
        // code is read before texts(), which would clear it.
        GetTarvoException()->Set(1, "earlier", 1, "x");
        EXPECT_TRUE(c.failed());
        EXPECT_EQ(errorCode(), c.code);
        EXPECT_STREQ(GetTarvoException()->GetMessage(), c.message);
        EXPECT_EQ(texts(), (std::vector<std::string>{"a", "held"}));
    }
    // Refused objects stay the caller's: the list released none of them.
    EXPECT_TRUE(released.empty());
    // The list never took this object, so the test has to release it.
    spare->Release();
}

TEST_F(StringList, IndexOfAnItemWithoutTextIsBadPointer) {
    ASSERT_EQ(list->AddText("a"), 0);
    // Its stored text equals the item in the list, but GetStr answers null. The search must report
    // a bad pointer and not a missing item. The object lives on the stack and is never given to
    // the list.
    TracedString noText("a", &released);
    noText.nullText = true;
    EXPECT_EQ(list->IndexOf(&noText), -1);
    EXPECT_EQ(errorCode(), ERR_BAD_POINTER);
}

TEST_F(StringList, IndexOfTextSkipsItemsWithoutText) {
    TracedString* silent = new TracedString("k", &released);
    // Without its text this item can't match, though "k" is stored inside; the search must step
    // over the null and find the plain "k" at index 1.
    silent->nullText = true;
    ASSERT_EQ(list->Add(silent), 0);
    ASSERT_EQ(list->AddText("k"), 1);
    EXPECT_EQ(list->IndexOfText("k"), 1);
}

TEST_F(StringList, IndexOfTextOnEmptyListIsNotFound) {
    EXPECT_EQ(list->IndexOfText("a"), -1);
    EXPECT_EQ(errorCode(), ERR_NOT_FOUND);
}

TEST_F(StringList, ClearingOperationsResetErrorObjectButItemDoesNot) {
    ASSERT_EQ(list->AddText("a"), 0);
    ASSERT_EQ(list->AddText("b"), 1);

    // The steps depend on their order: the list grows from two items to "c" at 2 and "d" at 3, and
    // Remove(3) then takes "d" away. Each call has to succeed, since a failure would leave its own
    // code.
    const std::vector<std::pair<const char*, std::function<void()>>> clearing = {
        {"GetCount", [&] { list->GetCount(); }},
        {"Insert", [&] { list->InsertText(2, "c"); }},
        {"Add", [&] { list->AddText("d"); }},
        {"Remove", [&] { list->Remove(3); }},
        {"IndexOf", [&] { list->IndexOf(list->Item(0)); }},
        {"IndexOfText", [&] { list->IndexOfText("b"); }},
    };
    for (const auto& op : clearing) {
        SCOPED_TRACE(op.first);
        GetTarvoException()->Set(ERR_BAD_INDEX, "Bad index", 1, "x");
        op.second();
        EXPECT_EQ(errorCode(), 0);
    }

    // This failure leaves ERR_BAD_INDEX behind, and the successful Item call after it doesn't
    // clear it. After Item, judge by the returned pointer and not by the error code.
    EXPECT_EQ(list->Remove(9), false);
    IString* first = list->Item(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetStr(), "a");
    EXPECT_EQ(errorCode(), ERR_BAD_INDEX);  // Item succeeded but kept the earlier failure

    list->Clear();
    EXPECT_EQ(errorCode(), 0);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(StringList, ItemLendsTheListsOwnObject) {
    IString* item = traced("orig");
    ASSERT_EQ(list->Add(item), 0);
    // Item hands back the very object that was added, and the list still owns it. A change made
    // through it is seen by later searches, and releasing it would leave the list with a dead
    // pointer.
    EXPECT_EQ(list->Item(0), item);
    list->Item(0)->SetText("changed");
    EXPECT_EQ(list->IndexOfText("changed"), 0);
}

TEST_F(StringList, RemoveClearAndReleaseReleaseTheirItems) {
    for (const char* text : {"r0", "r1", "r2", "r3"}) {
        ASSERT_GE(list->Add(traced(text)), 0);
    }
    EXPECT_TRUE(list->Remove(1));
    // Remove destroys its item at once, and the later items move down by one.
    EXPECT_EQ(released, (std::vector<std::string>{"r1"}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"r0", "r2", "r3"}));

    list->Clear();
    // Clear works from front to back, so r0, r2 and r3 follow the r1 already in the log. Release
    // below empties the list in the same direction.
    EXPECT_EQ(released, (std::vector<std::string>{"r1", "r0", "r2", "r3"}));
    EXPECT_EQ(list->GetCount(), 0);

    ASSERT_EQ(list->Add(traced("s0")), 0);
    ASSERT_EQ(list->Add(traced("s1")), 1);
    GetTarvoException()->Set(5, "x", 1, "y");
    list->Release();
    EXPECT_EQ(errorCode(), 0);
    list = new CStringsImpl;  // for TearDown
    EXPECT_EQ(released, (std::vector<std::string>{"r1", "r0", "r2", "r3", "s0", "s1"}));
}

TEST_F(StringList, RefusedTextDoesNotStayAllocated) {
    // Large enough to bypass the thread cache, so the heap figure shows it.
    const std::string big(256 * 1024, 'x');
    // Measured once the big text exists, so its own storage doesn't count as growth.
    const size_t before = heapInUse();
    // The list is empty, so index 1 is refused each time. If the copies made for refused texts
    // stayed, eight of them would add 2097152 bytes; the bound below allows less than one copy of
    // 262144.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(list->InsertText(1, big.c_str()), -1);
    }
    EXPECT_EQ(errorCode(), ERR_BAD_INDEX);
    EXPECT_LT(heapInUse(), before + big.size());
}

TEST_F(StringList, ListDestructorReleasesItems) {
    {
        // A list on the stack takes the destructor path instead of Release. "d1" is made by the
        // list as an untraced string, so the log shows just "d0".
        CStringsImpl local;
        local.Add(traced("d0"));
        local.AddText("d1");
    }
    EXPECT_EQ(released, (std::vector<std::string>{"d0"}));
}

TEST(StringListBoundary, ForeignExceptionsFromItemsAreRecorded) {
    // An item whose text access throws: IndexOf must not let it escape.
    class ThrowingString : public CStringImpl {
    public:
        // The flag picks between a std::runtime_error and a plain int, which no handler for
        // std::exception would catch.
        explicit ThrowingString(bool stdException) : stdException_(stdException) {}
        const char* GetStr() const override {
            if (stdException_) {
                throw std::runtime_error("broken item");
            }
            throw 42;
        }

    private:
        bool stdException_;
    };
    // This test doesn't use the fixture, so it resets the error object itself, here and at the
    // end.
    ReleaseTarvoException();
    CStringsImpl list;
    ThrowingString stdThrower(true);
    // The list is empty, yet the text of the argument is still read, so the exception arises and
    // is recorded in place of a not-found error. A standard exception keeps its own message; the
    // int below gets a general one.
    EXPECT_EQ(list.IndexOf(&stdThrower), -1);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_STD_EXCEPTION);
    EXPECT_STREQ(GetTarvoException()->GetMessage(), "broken item");

    ThrowingString otherThrower(false);
    EXPECT_EQ(list.IndexOf(&otherThrower), -1);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_UNEXPECTED);
    EXPECT_STREQ(GetTarvoException()->GetMessage(), "Unknown exception");
    ReleaseTarvoException();
}
