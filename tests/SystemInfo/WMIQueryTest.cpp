// System-information queries over a copy of a machine's /etc, /proc and
// /sys made for the test, and once over this machine.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BaseException.h"
#include "CWMIQuery.h"
#include "TestSupport.h"

namespace {

// Checks which sink calls CWMIQuery makes for a query, and in what order. The fixture writes a few
// files under a temporary root, run() builds a query object on that root, and RecordingSink puts
// both callbacks into one list. A test can therefore find an object's start and its properties by
// position, once it has asserted the list's size. The last two tests do without the fixture: one
// gives a root that does not exist, the other reads the real machine.
struct Call {
    int index;
    std::wstring name;  // empty for BeginObject
    std::wstring value;
    int context;
};

class RecordingSink : public IWMIQueryData {
public:
    std::vector<Call> calls;
    void BeginObject(const int* index, const int* context) override {
        // The index is read unconditionally, so the caller must pass one; a null context is
        // recorded as -1.
        calls.push_back({*index, L"", L"", context ? *context : -1});
    }
    void AddProperty(const int* index, const std::wstring& name, const std::wstring& value,
                     const int* context) override {
        calls.push_back({*index, name, value, context ? *context : -1});
    }
};

class FakeMachine : public ::testing::Test {
protected:
    void SetUp() override {
        root.write("etc/os-release", "NAME=\"Test OS\"\nPRETTY_NAME=\"Test OS 7 (calm)\"\n");
        // Shown again as the memory capacity in bytes: 2048 kB * 1024 = 2097152.
        root.write("proc/meminfo", "MemTotal:        2048 kB\nMemFree:  1 kB\n");
        // Three logical processors on two physical ids, so a processor query is expected to give
        // two objects, not three.
        root.write("proc/cpuinfo",
                   "processor\t: 0\nmodel name\t: Alpha CPU\nphysical id\t: 0\n\n"
                   "processor\t: 1\nmodel name\t: Alpha CPU\nphysical id\t: 0\n\n"
                   "processor\t: 2\nmodel name\t: Beta CPU\nphysical id\t: 1\n\n");
        // The trailing blanks are there to be trimmed: the disk test expects "Disk Model 1".
        root.write("sys/block/sda/device/model", "Disk Model 1   \n");
        root.write("sys/block/sda/size", "1000\n");
        // Unlike sda it has no device entry, which makes it the disk the query must leave out.
        root.mkdir("sys/block/loop0");
        root.mkdir("sys/class/drm");
    }

    // The query object is new for each call, and the context is passed as the address of the local
    // copy, so it is valid only while ExecQuery runs.
    bool run(const std::wstring& wql, RecordingSink* sink, int context = 7) {
        CWMIQuery query(root.path());
        return query.ExecQuery(wql, sink, &context);
    }

    TestSupport::TempDir root;
};

}  // namespace

TEST_F(FakeMachine, SelectedPropertyIsReportedInItsOwnSpelling) {
    RecordingSink sink;
    ASSERT_TRUE(run(L"select caption from win32_operatingsystem", &sink));
    ASSERT_EQ(2u, sink.calls.size());
    EXPECT_EQ(L"", sink.calls[0].name);
    EXPECT_EQ(0, sink.calls[0].index);
    EXPECT_EQ(7, sink.calls[0].context);
    EXPECT_EQ(L"Caption", sink.calls[1].name);
    EXPECT_EQ(L"Test OS 7 (calm)", sink.calls[1].value);
}

TEST_F(FakeMachine, EachObjectBeginsWithItsNumber) {
    RecordingSink sink;
    ASSERT_TRUE(run(L"select Name from Win32_Processor", &sink));
    // Two calls per object, BeginObject and then Name, for physical ids 0 and 1.
    ASSERT_EQ(4u, sink.calls.size());
    EXPECT_EQ(L"", sink.calls[0].name);
    EXPECT_EQ(0, sink.calls[1].index);
    EXPECT_EQ(L"Alpha CPU", sink.calls[1].value);
    EXPECT_EQ(L"", sink.calls[2].name);
    EXPECT_EQ(1, sink.calls[3].index);
    EXPECT_EQ(L"Beta CPU", sink.calls[3].value);
}

TEST_F(FakeMachine, UnknownValuesAreNotReported) {
    RecordingSink sink;
    ASSERT_TRUE(run(L"select Capacity, Speed, PartNumber from Win32_PhysicalMemory", &sink));
    // One BeginObject and Capacity alone: Speed and PartNumber were asked for, but produce no
    // call, not even one with an empty value.
    ASSERT_EQ(2u, sink.calls.size());
    EXPECT_EQ(L"Capacity", sink.calls[1].name);
    EXPECT_EQ(L"2097152", sink.calls[1].value);
}

TEST_F(FakeMachine, ClassWithoutObjectsRunsWithoutCalls) {
    RecordingSink sink;
    // Finding no objects counts as success; an unknown class, by contrast, returns false.
    EXPECT_TRUE(run(L"select Caption from Win32_VideoController", &sink));
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(FakeMachine, DisksWithoutHardwareAreLeftOut) {
    RecordingSink sink;
    ASSERT_TRUE(run(L"select * from Win32_DiskDrive", &sink));
    // One BeginObject and three properties, all for sda; a second disk would raise the count.
    ASSERT_EQ(4u, sink.calls.size());
    EXPECT_EQ(L"Caption", sink.calls[1].name);
    EXPECT_EQ(L"Disk Model 1", sink.calls[1].value);
    EXPECT_EQ(L"Model", sink.calls[2].name);
    EXPECT_EQ(L"Size", sink.calls[3].name);
    // 1000 sectors of 512 bytes.
    EXPECT_EQ(L"512000", sink.calls[3].value);
}

TEST_F(FakeMachine, BadQueriesFailAndLeaveTheErrorObjectAlone) {
    // The error object is shared, so a marker code set here shows whether a failing query
    // overwrites it.
    GetTarvoException()->Set(1234, "earlier", 1, "file");
    // Each query breaks one thing: no property list, no "from", an unknown class, an unknown
    // property, and a statement that is not a select.
    for (const wchar_t* wql : {L"select from Win32_Processor", L"select Name Win32_Processor",
                               L"select Name from Win32_Nothing",
                               L"select Nothing from Win32_Processor", L"delete everything"}) {
        RecordingSink sink;
        EXPECT_FALSE(run(wql, &sink)) << std::string(wql, wql + wcslen(wql));
        EXPECT_TRUE(sink.calls.empty());
    }
    EXPECT_EQ(1234, GetTarvoException()->GetCode());
}

TEST_F(FakeMachine, NullSinkIsABadPointer) {
    // Clears what an earlier test may have left, so that the code read below comes from this call.
    GetTarvoException()->Clear();
    EXPECT_FALSE(run(L"select Name from Win32_Processor", nullptr));
    EXPECT_EQ(ERR_BAD_POINTER, GetTarvoException()->GetCode());
    EXPECT_STREQ("Bad pointer", GetTarvoException()->GetMessage());
}

TEST(WMIQuery, UnreachableSourcesFailTheConstruction) {
    try {
        CWMIQuery query("/nonexistent/root");
        FAIL() << "constructed without a /proc";
    } catch (const CBaseException& error) {
        EXPECT_EQ(ERR_UNEXPECTED, error.GetCode());
        EXPECT_STREQ("Unexpected error", error.GetMessage());
    }
}

TEST(WMIQuery, ThisMachineDescribesItsSystemAndProcessor) {
    CWMIQuery query;
    RecordingSink sink;
    const int context = 1;
    ASSERT_TRUE(query.ExecQuery(L"select Caption, OSArchitecture from Win32_OperatingSystem", &sink,
                                &context));
    ASSERT_EQ(3u, sink.calls.size());
    EXPECT_FALSE(sink.calls[1].value.empty());
    EXPECT_TRUE(sink.calls[2].value == L"64-bit" || sink.calls[2].value == L"32-bit");
    // The sink only appends, so the first query's calls must go before the second is counted.
    sink.calls.clear();
    ASSERT_TRUE(query.ExecQuery(L"select Name from Win32_Processor", &sink, &context));
    // The number of processors is unknown here; one alone already gives BeginObject and Name.
    EXPECT_GE(sink.calls.size(), 2u);
}
