// CSystemInfoProvider: the objects of the system-information classes, read
// from the files of a Linux machine (below a root folder, "/" normally).
// Every call reads afresh. Thread: any; it keeps no state but the root.
#pragma once

#include <string>
#include <vector>

struct CSystemProperty {
    std::wstring name;
    bool isNull = true;
    std::wstring value;
};

// One object: its properties in the order of its class's property list.
using CSystemObject = std::vector<CSystemProperty>;

class CSystemInfoProvider {
public:
    explicit CSystemInfoProvider(const std::string& root);

    // Whether the information sources below the root can be reached at all.
    bool isReachable() const;
    // The property names of a class in their own spelling, matched without
    // regard to case; false for an unknown class.
    bool classProperties(const std::wstring& className, std::wstring* canonicalClass,
                         std::vector<std::wstring>* names) const;
    // The objects of a class (canonical name); empty for an unknown class.
    std::vector<CSystemObject> objectsOf(const std::wstring& canonicalClass) const;

private:
    std::string path(const char* relative) const;
    std::vector<CSystemObject> operatingSystems() const;
    std::vector<CSystemObject> physicalMemory() const;
    std::vector<CSystemObject> processors() const;
    std::vector<CSystemObject> videoControllers() const;
    std::vector<CSystemObject> diskDrives() const;

    std::string m_strRoot;
};
