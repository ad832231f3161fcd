// IString and IStrings: the string and the ordered list of strings that cross
// the interfaces between the program and the media libraries. Their operation
// order is binding: the other side calls them through the virtual table.
//
// Texts are byte strings (UTF-8); nothing is converted. Neither object is
// reference-counted: Release deletes it at once. Neither declares a
// destructor; never delete one through these interfaces. Neither is
// thread-safe: use one object from one thread at a time.
#pragma once

class IString {
public:
    // The zero-terminated text; "" when empty. Valid until the next change.
    virtual const char* GetStr() const = 0;
    // Replaces the text by a copy of the zero-terminated text (not null).
    virtual void SetText(const char* text) = 0;
    // The number of bytes held, embedded zero bytes included.
    virtual int GetLength() const = 0;
    // The same count as GetLength.
    virtual int GetSize() const = 0;
    // The same pointer as GetStr.
    virtual const char* GetData() const = 0;
    // Replaces the text by exactly length bytes of text (not null).
    virtual void SetText(const char* text, int length) = 0;
    // Appends a copy of the zero-terminated text (not null).
    virtual void Append(const char* text) = 0;
    // Appends exactly length bytes of text (not null).
    virtual void Append(const char* text, int length) = 0;
    virtual void Clear() = 0;
    virtual bool IsEmpty() const = 0;
    // Deletes the object.
    virtual void Release() = 0;
};

// The list owns every item it holds: an item enters by Add, AddText, Insert or
// InsertText and leaves by Remove or Clear (or the list's end), which call its
// Release. The same text may be held twice, the same object never.
//
// No operation lets an exception escape: a failure is recorded in
// the calling thread's error object (GetTarvoException) and the failure value
// (-1, false or null) is returned. Release, GetCount, Insert, Remove, IndexOf,
// IndexOfText and Clear clear the error object on entry; Add, AddText and
// InsertText clear it when they reach Insert; Item never clears it.
class IStrings {
public:
    // Deletes the list and releases every item it still holds.
    virtual void Release() = 0;
    virtual int GetCount() = 0;
    // Appends item, whose ownership passes to the list on success. Returns its
    // index, or -1 (the caller keeps the item).
    virtual int Add(IString* item) = 0;
    // Appends a new item holding a copy of text. Returns its index, or -1.
    virtual int AddText(const char* text) = 0;
    // Places item at index (0 to GetCount), moving later items back; ownership
    // passes on success. -1 for a null item (ERR_BAD_POINTER), a bad index
    // (ERR_BAD_INDEX) or an object already held (ERR_DUPLICATED).
    virtual int Insert(int index, IString* item) = 0;
    // Inserts a new item holding a copy of text. Returns index, or -1.
    virtual int InsertText(int index, const char* text) = 0;
    // Releases the item at index and closes the gap; false for a bad index.
    virtual bool Remove(int index) = 0;
    // The index of the first item with the same text as item; -1 when none
    // (ERR_NOT_FOUND) or item is null (ERR_BAD_POINTER).
    virtual int IndexOf(IString* item) = 0;
    // The index of the first item whose text equals text byte for byte; -1
    // when none (ERR_NOT_FOUND) or text is null (ERR_BAD_POINTER).
    virtual int IndexOfText(const char* text) = 0;
    // The list's own item, lent for the list's life; null for a bad index.
    virtual IString* Item(int index) = 0;
    // Releases every item in index order; the list becomes empty.
    virtual void Clear() = 0;
};
