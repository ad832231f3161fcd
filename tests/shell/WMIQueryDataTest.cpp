// The crash reporter's system description: the sink's order and
// "baseInfo.xml".
#include <gtest/gtest.h>

#include "MyWMIQueryData.h"
#include "TestSupport.h"

namespace {

// AddProperty takes both numbers by address, so they need to be variables. The class number picks
// the element name in the file, for example 2 for Win32_PhysicalMemory and 3 for Win32_Processor.
void add(MyWMIQueryData& data, const wchar_t* name, const wchar_t* value, int classNumber) {
    const int index = 0;
    data.AddProperty(&index, name, value, &classNumber);
}

}  // namespace

// Sorting goes by property name, not by class: Capacity, Caption, Name, OSArchitecture. Among
// equal names the latest added comes first, so the three Caption entries appear as card0, virtio
// disk, Debian although their classes are 4, 5 and 1. Class 9 has no element name and its entry is
// left out, without making the write fail.
TEST(BaseInfo, EntriesAreOrderedByNameNewestFirst) {
    TestSupport::TempDir folder;
    MyWMIQueryData data;
    add(data, L"Caption", L"Debian GNU/Linux 12", 1);
    add(data, L"Capacity", L"8589934592", 2);
    add(data, L"Capacity", L"4294967296", 2);
    add(data, L"Name", L"A <fast> CPU & more", 3);
    add(data, L"Caption", L"virtio disk", 5);
    add(data, L"Caption", L"card0", 4);
    add(data, L"OSArchitecture", L"64-bit", 1);
    add(data, L"Odd", L"not written", 9);
    ASSERT_TRUE(data.writeXMLFile(QString::fromStdString(folder.path())));
    EXPECT_EQ(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SystemInfo>\n"
        "    <Win32_PhysicalMemory>4294967296</Win32_PhysicalMemory>\n"
        "    <Win32_PhysicalMemory>8589934592</Win32_PhysicalMemory>\n"
        "    <Win32_VideoController>card0</Win32_VideoController>\n"
        "    <Win32_DiskDrive>virtio disk</Win32_DiskDrive>\n"
        "    <Win32_OperatingSystem>Debian GNU/Linux 12</Win32_OperatingSystem>\n"
        "    <Win32_Processor>A &lt;fast&gt; CPU &amp; more</Win32_Processor>\n"
        "    <Win32_OperatingSystem>64-bit</Win32_OperatingSystem>\n"
        "</SystemInfo>\n",
        TestSupport::readFile(folder.file("baseInfo.xml")));
}

// The missing folder is not created; the failure is reported by the return value.
TEST(BaseInfo, UnwritableFolderWritesNothing) {
    MyWMIQueryData data;
    add(data, L"Caption", L"x", 1);
    EXPECT_FALSE(data.writeXMLFile(QStringLiteral("/nonexistent/folder")));
}
