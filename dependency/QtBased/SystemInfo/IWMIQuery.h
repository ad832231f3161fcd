// The system-information query interface and its result sink. A query names
// one class of system objects and the properties wanted ("select Caption
// from Win32_OperatingSystem"); every object found is handed to the sink
// with each of its known property values as text.
//
// Interfaces declare no destructor: a query object ends with Release, a sink
// belongs to whoever passes it.
#pragma once

#include <string>

class IWMIQueryData {
public:
    // A new result object starts; *index is its 0-based number in the query.
    // context is the caller's value given to ExecQuery, passed on unchanged.
    virtual void BeginObject(const int* index, const int* context) = 0;
    // One property of the current object.
    virtual void AddProperty(const int* index, const std::wstring& name, const std::wstring& value,
                             const int* context) = 0;
};

class IWMIQuery {
public:
    // Destroys the object.
    virtual void Release() = 0;
    // Runs the query and feeds sink. Interface boundary: never throws. True
    // when the query was understood and its objects were walked to the end;
    // false for a null sink (ERR_BAD_POINTER recorded in the thread's error
    // object) and for a query that names an unknown class or property or is
    // not a query at all (error object left alone). A failure inside one
    // property or object is recorded and the walk goes on.
    virtual bool ExecQuery(const std::wstring& wql, IWMIQueryData* sink, const int* context) = 0;
};
