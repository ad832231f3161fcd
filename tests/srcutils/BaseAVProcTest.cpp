/*
 * Checks the property and interface tables of CBaseAVProc through small subclasses that fill them
 * in their constructors. A value is set as text, kept as that text and also read into a typed
 * value, and a successful set reaches OnPropertySet, where the sample class counts it. Refused
 * lookups and sets return null or false and leave a code in the object behind GetTarvoException,
 * so a test reads that code before its next call can replace it. A null name at construction
 * throws instead.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaseException.h"
#include "avbase_cbaseavproc.h"

using AVBased::AVProcProperty;
using AVBased::CBaseAVProc;

namespace {

// A processor with one property of each type and one interface, counting
// the notifications it receives.
class SampleProc : public CBaseAVProc {
public:
    // Member initialisers have run by the time this body starts, so marker is ready when its
    // address is registered. The counter is reset last so that notifications raised while adding
    // properties, should there be some, don't count in the tests.
    SampleProc() : CBaseAVProc("sample", 7, 9) {
        AddProperty("text", AVBased::AVPROC_PROPERTY_TEXT, "hello");
        AddProperty("real", AVBased::AVPROC_PROPERTY_DOUBLE, "1.5");
        AddProperty("big", AVBased::AVPROC_PROPERTY_INT64, "0");
        AddProperty("int", AVBased::AVPROC_PROPERTY_INT32, "3");
        AddProperty("short", AVBased::AVPROC_PROPERTY_INT16, "2");
        AddInterface("ISample", &marker);
        notifications = 0;
    }
    // Passes the call on after counting, so the base class's own handling still takes place.
    void OnPropertySet(const std::string& name, AVProcProperty& property) override {
        ++notifications;
        lastName = name;
        CBaseAVProc::OnPropertySet(name, property);
    }
    int marker = 0;
    int notifications = 0;
    std::string lastName;
};

class NamedProc : public CBaseAVProc {
public:
    explicit NamedProc(std::vector<std::string> names) : CBaseAVProc("named", 0, 0) {
        for (const std::string& name : names) {
            AddProperty(name, AVBased::AVPROC_PROPERTY_TEXT, "");
        }
    }
};

// Copies the names into strings of its own before releasing the list, as the list's items may go
// with it. A null list also gives an empty vector, which is why the test for a processor without
// properties looks at the list itself.
std::vector<std::string> namesOf(CBaseAVProc& proc) {
    IStrings* list = proc.GetPropertyNames();
    std::vector<std::string> names;
    if (list == nullptr) {
        return names;
    }
    for (int i = 0; i < list->GetCount(); ++i) {
        names.push_back(list->Item(i)->GetStr());
    }
    list->Release();
    return names;
}

}  // namespace

// This object comes from new and is given up with Release, not delete; the tests that keep a
// processor on the stack don't call Release on it.
TEST(BaseAVProc, NameCodesAndInterfaces) {
    auto* proc = new SampleProc();
    EXPECT_STREQ(proc->GetName(), "sample");
    EXPECT_EQ(proc->GetFirstCode(), 7);
    EXPECT_EQ(proc->GetSecondCode(), 9);
    EXPECT_EQ(proc->GetInterface("ISample"), &proc->marker);

    // Cleared first so that a code left by an earlier call can't satisfy the checks below.
    // Interface names are case-sensitive, and the message is the name that was asked for.
    GetTarvoException()->Clear();
    EXPECT_EQ(proc->GetInterface("isample"), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NO_INTERFACE);
    EXPECT_STREQ(GetTarvoException()->GetMessage(), "isample");
    EXPECT_EQ(proc->GetInterface(nullptr), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    proc->Release();
}

TEST(BaseAVProc, SetPropertyReadsValuesByType) {
    SampleProc proc;
    // The number is read from the front: the space is skipped and reading stops at "a", giving 42,
    // while GetProperty still returns the full text.
    EXPECT_TRUE(proc.SetProperty("int", " 42abc"));
    int type = -1;
    EXPECT_STREQ(proc.GetProperty("int", &type), " 42abc");
    EXPECT_EQ(type, AVBased::AVPROC_PROPERTY_INT32);
    EXPECT_EQ(proc.FindProperty("int")->value.int32, 42);
    EXPECT_EQ(proc.notifications, 1);
    EXPECT_EQ(proc.lastName, "int");

    EXPECT_TRUE(proc.SetProperty("real", " 42abc"));
    EXPECT_DOUBLE_EQ(proc.FindProperty("real")->value.real, 42.0);
    EXPECT_TRUE(proc.SetProperty("real", "abc"));
    EXPECT_DOUBLE_EQ(proc.FindProperty("real")->value.real, 42.0);  // left as it was

    EXPECT_TRUE(proc.SetProperty("big", "-9000000000"));
    EXPECT_EQ(proc.FindProperty("big")->value.int64, -9000000000LL);
    // Text without a number gives 0 for an integer, unlike the double above, which keeps its
    // former value; SetProperty returns true in both cases.
    EXPECT_TRUE(proc.SetProperty("big", "x"));
    EXPECT_EQ(proc.FindProperty("big")->value.int64, 0);
    EXPECT_TRUE(proc.SetProperty("short", "-7"));
    EXPECT_EQ(proc.FindProperty("short")->value.int16, -7);
    // 99999999999 is beyond the 32-bit maximum of 2147483647 and is held at that limit instead of
    // wrapping round.
    EXPECT_TRUE(proc.SetProperty("int", "99999999999"));
    EXPECT_EQ(proc.FindProperty("int")->value.int32, INT32_MAX);

    EXPECT_TRUE(proc.SetProperty("text", "new text"));
    const AVProcProperty* text = proc.FindProperty("text");
    EXPECT_STREQ(text->value.text, "new text");
    // The typed value is a pointer into the property's own string. It has to be renewed on each
    // set, because assigning to the string can move its buffer.
    EXPECT_EQ(text->value.text, text->text.c_str());
    EXPECT_STREQ(proc.GetProperty("text", nullptr), "new text");
    EXPECT_EQ(proc.FindProperty("none"), nullptr);
}

TEST(BaseAVProc, FailuresReportAndChangeNothing) {
    SampleProc proc;
    GetTarvoException()->Clear();
    EXPECT_FALSE(proc.SetProperty("x", "1"));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    EXPECT_STREQ(GetTarvoException()->GetMessage(), "Property with name(x) does not exist");
    EXPECT_EQ(proc.GetProperty("x", nullptr), nullptr);
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_NOT_FOUND);
    EXPECT_FALSE(proc.SetProperty(nullptr, "1"));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    EXPECT_FALSE(proc.SetProperty("int", nullptr));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
    EXPECT_EQ(proc.GetProperty(nullptr, nullptr), nullptr);
    EXPECT_EQ(proc.notifications, 0);
    EXPECT_STREQ(proc.GetProperty("int", nullptr), "3");
}

TEST(BaseAVProc, PropertyNamesInByteOrder) {
    NamedProc letters({"b", "B", "a"});
    // Upper case sorts before lower case because 'B' is 0x42 and 'a' is 0x61.
    EXPECT_EQ(namesOf(letters), (std::vector<std::string>{"B", "a", "b"}));
    NamedProc none({});
    IStrings* empty = none.GetPropertyNames();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0);
    empty->Release();
}

TEST(BaseAVProc, NullNameIsRefused) {
    struct Unnamed : CBaseAVProc {
        Unnamed() : CBaseAVProc(nullptr, 0, 0) {}
    };
    // The exception leaves the constructor, so there is no object to release.
    EXPECT_THROW(Unnamed(), CBaseException);
}
