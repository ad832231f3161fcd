// CWMIQueryData: a system-query sink that builds a string tree: under a
// "root" node, one node per object the query reports, named after the
// object's class, with one attribute per property that the class's
// property-name table lists (under the table's attribute name).
//
// The sink starts with empty property-name tables and class 0: its user
// picks the class (SetClass) and fills the table (SetPropertyName) before it
// runs a query. The tree belongs to whoever takes the root from createRoot;
// the sink never frees it. One thread at a time.
#pragma once

#include <map>
#include <string>

#include "CStringNode.h"
#include "IWMIQuery.h"

class CWMIQueryData : public IWMIQueryData {
public:
    // The class bits of the class table.
    enum ClassBit {
        OperatingSystem = 1,
        PhysicalMemory = 2,
        DiskDrive = 4,
        VideoController = 8,
        Processor = 16,
        CDROMDrive = 32,
        BIOS = 64,
        SoundDevice = 128,
        NetworkAdapterConfiguration = 256,
    };

    // Throws CBaseException ERR_BAD_POINTER "Bad pointer" for a null
    // required; nothing else reads it.
    explicit CWMIQueryData(const int* required);
    virtual ~CWMIQueryData();
    CWMIQueryData(const CWMIQueryData&) = delete;
    CWMIQueryData& operator=(const CWMIQueryData&) = delete;

    // A new node named after the current class as the last child of the
    // root (made now when createRoot was not called yet).
    void BeginObject(const int* index, const int* context) override;
    // Sets the attribute the property-name table gives for name on the
    // current node; nothing when the table has no entry or no object began.
    void AddProperty(const int* index, const std::wstring& name, const std::wstring& value,
                     const int* context) override;
    virtual void NoOp();
    // Fills the class table once; later calls change nothing.
    virtual void InitClassTable();
    // The attribute name for property name in the current class's table.
    virtual bool LookupPropertyName(const std::wstring& name, std::string* attribute);

    // A new root node named "root", kept as the tree the objects go into.
    TarvoBased::CStringNode* createRoot();
    // The tree's root: the last createRoot's, or the one the first
    // BeginObject made; null before either. Its taker owns it.
    TarvoBased::CStringNode* GetRoot() const { return m_pRoot; }
    // The class table's name of the current class; "" when it has none.
    std::string className() const;
    void SetClass(int classBit) { m_nClass = classBit; }
    int GetClass() const { return m_nClass; }
    // Objects of classBit report property name as attribute.
    void SetPropertyName(int classBit, const std::wstring& name, const std::string& attribute);
    size_t classCount() const { return m_mapClassNames.size(); }

private:
    const int* m_pRequired;
    int m_nClass = 0;
    TarvoBased::CStringNode* m_pRoot = nullptr;
    TarvoBased::CStringNode* m_pCurrent = nullptr;
    std::map<int, std::map<std::wstring, std::string>> m_mapPropertyNames;
    std::map<int, std::string> m_mapClassNames;
};
