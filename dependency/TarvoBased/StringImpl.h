// The program's implementations of IString and IStrings (TarvoStrings.h).
//
// Create them with new; end them with Release (or delete through the class
// itself, never through the interface). Not thread-safe.
#pragma once

#include <string>
#include <vector>

#include "TarvoStrings.h"

namespace TarvoBased {

// One owned byte string, always zero-terminated, that may hold zero bytes.
// Not an interface boundary: reports nothing. A null text counts as "" and a
// negative length as 0.
class CStringImpl : public IString {
public:
    CStringImpl() = default;
    CStringImpl(const CStringImpl&) = delete;
    CStringImpl& operator=(const CStringImpl&) = delete;

    const char* GetStr() const override;
    void SetText(const char* text) override;
    int GetLength() const override;
    int GetSize() const override;
    const char* GetData() const override;
    void SetText(const char* text, int length) override;
    void Append(const char* text) override;
    void Append(const char* text, int length) override;
    void Clear() override;
    bool IsEmpty() const override;
    void Release() override;
    virtual ~CStringImpl();

private:
    std::string text_;
};

// An ordered list that owns its items; see IStrings for the error contract.
// Texts given to AddText and InsertText become new CStringImpl items; when
// such an item cannot be inserted it is released at once.
class CStringsImpl : public IStrings {
public:
    CStringsImpl() = default;
    CStringsImpl(const CStringsImpl&) = delete;
    CStringsImpl& operator=(const CStringsImpl&) = delete;

    void Release() override;
    int GetCount() override;
    int Add(IString* item) override;
    int AddText(const char* text) override;
    int Insert(int index, IString* item) override;
    int InsertText(int index, const char* text) override;
    bool Remove(int index) override;
    int IndexOf(IString* item) override;
    int IndexOfText(const char* text) override;
    IString* Item(int index) override;
    void Clear() override;
    // Releases every item still held; leaves the thread's error object alone.
    virtual ~CStringsImpl();

private:
    int insertNewText(int index, const char* text);
    void releaseAll();

    std::vector<IString*> items_;
};

}  // namespace TarvoBased
