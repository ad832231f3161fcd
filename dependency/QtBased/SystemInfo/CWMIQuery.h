// CWMIQuery: the system-information query over this machine's own sources
// (/etc/os-release, uname, /proc and /sys, the screen of a running Qt GUI).
// It understands "select <properties|*> from <class>" for the classes the
// program asks about: Win32_OperatingSystem, Win32_PhysicalMemory,
// Win32_Processor, Win32_VideoController and Win32_DiskDrive. Class and
// property names are matched without regard to letter case; properties are
// reported under their own spelling and in the order of the query. A value
// the system does not reveal (for example a memory part number without DMI
// access) is null and not reported.
//
// Thread: the thread that made it. Construction throws CBaseException
// ERR_UNEXPECTED "Unexpected error" when the system's information sources
// cannot be reached.
#pragma once

#include <memory>
#include <string>

#include "IWMIQuery.h"

class CSystemInfoProvider;

class CWMIQuery : public IWMIQuery {
public:
    CWMIQuery();
    // Reads the files below systemRoot instead of "/" (a copy of a machine's
    // /etc, /proc and /sys).
    explicit CWMIQuery(const std::string& systemRoot);
    virtual ~CWMIQuery();
    CWMIQuery(const CWMIQuery&) = delete;
    CWMIQuery& operator=(const CWMIQuery&) = delete;

    void Release() override;
    bool ExecQuery(const std::wstring& wql, IWMIQueryData* sink, const int* context) override;

private:
    std::unique_ptr<CSystemInfoProvider> m_pProvider;
};
