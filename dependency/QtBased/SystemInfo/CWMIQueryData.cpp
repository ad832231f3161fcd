/*
 * Turns the calls of a running query into a CStringNode tree. The class number set beforehand
 * picks both the name of the new nodes and the table that translates property names, so class and
 * table have to be in place before the query starts. BeginObject makes the current node and
 * AddProperty writes to it.
 */
#include "CWMIQueryData.h"

#include "BaseException.h"
#include "sysutils_text.h"

CWMIQueryData::CWMIQueryData(const int* required) : m_pRequired(required) {
    if (!required) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    // Called from a constructor, the virtual call runs this class's version, not an override in a
    // derived class.
    InitClassTable();
}

CWMIQueryData::~CWMIQueryData() {
    m_pRequired = nullptr;
    m_pRoot = nullptr;
    m_pCurrent = nullptr;
}

void CWMIQueryData::InitClassTable() {
    if (!m_mapClassNames.empty()) {
        return;
    }
    m_mapClassNames = {
        {OperatingSystem, "Win32_OperatingSystem"},
        {PhysicalMemory, "Win32_PhysicalMemory"},
        {DiskDrive, "Win32_DiskDrive"},
        {VideoController, "Win32_VideoController"},
        {Processor, "Win32_Processor"},
        {CDROMDrive, "Win32_CDROMDrive"},
        {BIOS, "Win32_BIOS"},
        {SoundDevice, "Win32_SoundDevice"},
        {NetworkAdapterConfiguration, "Win32_NetworkAdapterConfiguration"},
    };
}

TarvoBased::CStringNode* CWMIQueryData::createRoot() {
    m_pRoot = new TarvoBased::CStringNode(nullptr);
    m_pRoot->SetName("root");
    // Clearing the current node keeps a property that arrives before the next BeginObject out of
    // the earlier tree, which a second call lets go of without freeing.
    m_pCurrent = nullptr;
    return m_pRoot;
}

std::string CWMIQueryData::className() const {
    const auto found = m_mapClassNames.find(m_nClass);
    return found == m_mapClassNames.end() ? std::string() : found->second;
}

void CWMIQueryData::BeginObject(const int*, const int*) {
    // A node made without a root would belong to nobody.
    if (!m_pRoot) {
        createRoot();
    }
    m_pCurrent = new TarvoBased::CStringNode(m_pRoot);
    m_pCurrent->SetName(TarvoBased::ansi_to_utf8(className().c_str()).c_str());
}

void CWMIQueryData::AddProperty(const int*, const std::wstring& name, const std::wstring& value,
                                const int*) {
    std::string attribute;
    if (!m_pCurrent || !LookupPropertyName(name, &attribute)) {
        return;
    }
    m_pCurrent->SetAttribute(attribute.c_str(), TarvoBased::wstring_to_utf8(value.c_str()).c_str());
}

void CWMIQueryData::NoOp() {}

bool CWMIQueryData::LookupPropertyName(const std::wstring& name, std::string* attribute) {
    // Indexing adds an empty table for a class that has none, so the lookup simply fails. Names
    // must match exactly: "caption" does not find "Caption".
    const std::map<std::wstring, std::string>& table = m_mapPropertyNames[m_nClass];
    const auto found = table.find(name);
    if (found == table.end() || !attribute) {
        return false;
    }
    *attribute = found->second;
    return true;
}

void CWMIQueryData::SetPropertyName(int classBit, const std::wstring& name,
                                    const std::string& attribute) {
    // Setting the same property again replaces its attribute name.
    m_mapPropertyNames[classBit][name] = attribute;
}
