// The system-query sink that builds a string tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BaseException.h"
#include "CWMIQuery.h"
#include "CWMIQueryData.h"
#include "TestSupport.h"

namespace {

// Feeds class selections, objects and properties to CWMIQueryData and reads the resulting tree
// back from its root. SetClass chooses the name for the next objects, BeginObject adds a child to
// the root, and AddProperty sets an attribute on the newest child if SetPropertyName has mapped
// that property. Most tests call the sink directly; the last lets CWMIQuery drive it. A null
// string becomes "<null>" here, since a std::string must not be built from a null pointer.
std::string text(const char* value) {
    return value ? value : "<null>";
}

// Tree nodes are given up through Release(), so a plain delete by unique_ptr would be wrong. Each
// test declares its Root after the sink, so the tree is released before the sink is destroyed.
struct RootDeleter {
    void operator()(TarvoBased::CStringNode* root) const {
        if (root) {
            root->Release();
        }
    }
};
using Root = std::unique_ptr<TarvoBased::CStringNode, RootDeleter>;

}  // namespace

TEST(WMIResultTree, NeedsTheRequiredArgument) {
    try {
        CWMIQueryData sink(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_BAD_POINTER);
    }
}

TEST(WMIResultTree, ClassTableAndNodeNames) {
    const int required = 0;
    CWMIQueryData sink(&required);
    // The other tests get class names without this call, so the table is already filled; filling
    // it again must not add entries.
    sink.InitClassTable();
    EXPECT_EQ(sink.classCount(), 9u) << "filled once";
    struct Case {
        int bit;
        const char* name;
    };
    // A class is a single bit: 1, 8 and 256 are bits 0, 3 and 8. The value 3 sets two bits and 0
    // none, so both must clear the name left by the case before.
    const Case cases[] = {{1, "Win32_OperatingSystem"},
                          {8, "Win32_VideoController"},
                          {256, "Win32_NetworkAdapterConfiguration"},
                          {3, ""},
                          {0, ""}};
    Root root(sink.createRoot());
    EXPECT_EQ(text(root->GetName()), "root");
    for (const Case& c : cases) {
        sink.SetClass(c.bit);
        EXPECT_EQ(sink.className(), c.name) << c.bit;
        // An object is added even when the class name is empty, hence five children for five
        // cases.
        sink.BeginObject(nullptr, nullptr);
    }
    ASSERT_EQ(root->GetChildCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(text(root->GetChild(i)->GetName()), cases[i].name);
        EXPECT_EQ(root->GetChild(i)->GetAttributeCount(), 0);
    }
}

TEST(WMIResultTree, PropertiesNeedATableEntry) {
    const int required = 0;
    CWMIQueryData sink(&required);
    Root root(sink.createRoot());
    sink.SetClass(CWMIQueryData::Processor);
    // With no object to hold it, the value is dropped; it must not turn up on the first child
    // later.
    sink.AddProperty(nullptr, L"Name", L"before any object", nullptr);
    sink.BeginObject(nullptr, nullptr);
    sink.AddProperty(nullptr, L"Name", L"ignored without an entry", nullptr);
    EXPECT_EQ(root->GetChild(0)->GetAttributeCount(), 0);

    // Maps the query's property name to the attribute name used in the tree.
    sink.SetPropertyName(CWMIQueryData::Processor, L"Name", "name");
    sink.AddProperty(nullptr, L"Name", L"Prozessor \u00e9", nullptr);
    // A repeated property overwrites its attribute, and "Other" has no mapping, so the count stays
    // at 1.
    sink.AddProperty(nullptr, L"Name", L"replaced", nullptr);
    sink.AddProperty(nullptr, L"Other", L"x", nullptr);
    ASSERT_EQ(root->GetChild(0)->GetAttributeCount(), 1);
    EXPECT_EQ(text(root->GetChild(0)->GetAttributeValueByName("name")), "replaced");
    sink.BeginObject(nullptr, nullptr);
    sink.AddProperty(nullptr, L"Name", L"Prozessor \u00e9", nullptr);
    // U+00E9 is stored as its two UTF-8 bytes, C3 A9.
    EXPECT_EQ(text(root->GetChild(1)->GetAttributeValueByName("name")), "Prozessor \xc3\xa9");
}

TEST(WMIResultTree, ObjectsWithoutARootGetOne) {
    const int required = 0;
    CWMIQueryData sink(&required);
    sink.SetClass(CWMIQueryData::OperatingSystem);
    sink.BeginObject(nullptr, nullptr);
    // BeginObject made this root without createRoot, and the test still has to release it.
    Root root(sink.GetRoot());
    ASSERT_TRUE(root);
    EXPECT_EQ(text(root->GetName()), "root");
    EXPECT_EQ(root->GetChildCount(), 1);
}

TEST(WMIResultTree, FilledByARealQuery) {
    // A copy of a machine's files: two processors in /proc/cpuinfo.
    TestSupport::TempDir machine;
    machine.write("proc/cpuinfo",
                  "processor\t: 0\nmodel name\t: First CPU\n\n"
                  "processor\t: 1\nmodel name\t: Second CPU\n\n");
    machine.write("etc/os-release", "PRETTY_NAME=\"Test OS\"\n");
    machine.write("proc/meminfo", "MemTotal:       1024 kB\n");
    CWMIQuery query(machine.path());
    const int required = 0;
    CWMIQueryData sink(&required);
    Root root(sink.createRoot());
    // The sink is not told which class the query names, so this must match the one in the query
    // text.
    sink.SetClass(CWMIQueryData::Processor);
    // Has to come before the query runs, because unmapped properties are dropped as they arrive.
    sink.SetPropertyName(CWMIQueryData::Processor, L"Name", "name");
    ASSERT_TRUE(query.ExecQuery(L"select Name from Win32_Processor", &sink, &required));
    ASSERT_GE(root->GetChildCount(), 1);
    EXPECT_EQ(text(root->GetChild(0)->GetName()), "Win32_Processor");
    EXPECT_EQ(text(root->GetChild(0)->GetAttributeValueByName("name")), "First CPU");
}
