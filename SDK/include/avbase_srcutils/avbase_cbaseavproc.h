// The program's base of processing objects: a name, two codes, a table of
// named, typed properties set from text and a table of further interfaces by
// name. Concrete processors derive from it, fill both tables and react to
// property changes in OnPropertySet.
//
// Ownership: Release deletes the processor; interface pointers in the table
// are not owned. Threads: one thread at a time.
//
// The IAVProc operations are boundaries: a failure is recorded in the
// calling thread's error object and the failure value is returned; none of
// them clears the error object on success.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "AVBased/avproc.h"

namespace AVBased {

// A property: its text and the value read from it by type
// (AVProcPropertyType).
struct AVProcProperty {
    std::string text;
    int type = AVPROC_PROPERTY_TEXT;
    union Value {
        const char* text;  // AVPROC_PROPERTY_TEXT: the record's own text
        double real;       // AVPROC_PROPERTY_DOUBLE
        int64_t int64;     // AVPROC_PROPERTY_INT64
        int32_t int32;     // AVPROC_PROPERTY_INT32
        int16_t int16;     // AVPROC_PROPERTY_INT16
    } value{};
};

class CBaseAVProc : public IAVProc {
public:
    // name must not be null (throws CBaseException ERR_BAD_POINTER).
    CBaseAVProc(const char* name, int firstCode, int secondCode);
    CBaseAVProc(const CBaseAVProc&) = delete;
    CBaseAVProc& operator=(const CBaseAVProc&) = delete;

    // ERR_BAD_POINTER for a null name; ERR_NO_INTERFACE with the name as
    // message when the table has none by that exact name.
    void* GetInterface(const char* name) override;
    void Release() override;
    int GetFirstCode() const override;
    int GetSecondCode() const override;
    const char* GetName() const override;
    // Stores a copy of text and reads the value from it by the property's
    // type (a text that does not start with a number gives 0 for the integer
    // types and leaves a double unchanged), then calls OnPropertySet.
    // ERR_BAD_POINTER for a null argument; ERR_NOT_FOUND "Property with
    // name(<name>) does not exist" for a name missing from the table.
    bool SetProperty(const char* name, const char* text) override;
    const char* GetProperty(const char* name, int* type) override;
    // A new list of the property names in byte order, owned by the caller.
    ::IStrings* GetPropertyNames() override;
    virtual ~CBaseAVProc();

    // Called by SetProperty after the record changed; this base reads the
    // value from the text again by the record's type.
    virtual void OnPropertySet(const std::string& name, AVProcProperty& property);

    // The record of name; null when the table has none.
    AVProcProperty* FindProperty(const std::string& name);

protected:
    // Adds (or replaces) a property with its type and initial text; the
    // value is read from the text as SetProperty does.
    void AddProperty(const std::string& name, int type, const std::string& text);
    // Registers an interface pointer (not owned) under name.
    void AddInterface(const std::string& name, void* pointer);

private:
    AVProcProperty& findOrThrow(const char* name);
    ::IStrings* listNames() const;

    int firstCode_;
    int secondCode_;
    std::string name_;
    std::map<std::string, AVProcProperty> properties_;
    std::map<std::string, void*> interfaces_;
};

}  // namespace AVBased
