/*
 * Holds a text and an ordered list of text items behind interfaces. The list keeps plain pointers
 * but owns what they lead to: an item is released when it is removed, or when the list is cleared
 * or destroyed. Text given as characters is first wrapped in a new item and then goes through the
 * same Insert as an item made by the caller, so both meet the same checks.
 */
#include "StringImpl.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "BaseException.h"

namespace TarvoBased {

namespace {

void clearErrorObject() {
    GetTarvoException()->Clear();
}

void checkPointer(const void* pointer) {
    if (!pointer) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
}

}  // namespace

// ---- CStringImpl ------------------------------------------------------------

CStringImpl::~CStringImpl() = default;

const char* CStringImpl::GetStr() const {
    // The pointer leads into text_, so it holds only until the text is changed or the object is
    // released.
    return text_.c_str();
}

void CStringImpl::SetText(const char* text) {
    text_.assign(text ? text : "");
}

int CStringImpl::GetLength() const {
    return static_cast<int>(text_.size());
}

int CStringImpl::GetSize() const {
    return GetLength();
}

const char* CStringImpl::GetData() const {
    return GetStr();
}

// text must have length readable bytes. Zero bytes among them are kept, so GetLength can be more
// than strlen finds in GetStr.
void CStringImpl::SetText(const char* text, int length) {
    if (!text || length <= 0) {
        text_.clear();
        return;
    }
    text_.assign(text, static_cast<size_t>(length));
}

void CStringImpl::Append(const char* text) {
    text_.append(text ? text : "");
}

void CStringImpl::Append(const char* text, int length) {
    // A null text or a length of zero or less changes nothing here, where SetText would empty the
    // text.
    if (text && length > 0) {
        text_.append(text, static_cast<size_t>(length));
    }
}

void CStringImpl::Clear() {
    text_.clear();
}

bool CStringImpl::IsEmpty() const {
    return text_.empty();
}

void CStringImpl::Release() {
    // The object must come from new, and nothing may use it after this call.
    delete this;
}

// ---- CStringsImpl -----------------------------------------------------------

CStringsImpl::~CStringsImpl() {
    releaseAll();
}

void CStringsImpl::releaseAll() {
    std::vector<IString*> items;
    // The list is emptied before the first Release, so items_ never holds a pointer to an item
    // already released.
    items.swap(items_);
    for (IString* item : items) {
        if (item) {
            item->Release();
        }
    }
}

void CStringsImpl::Release() {
    clearErrorObject();
    TARVO_BOUNDARY_VOID([&]() { delete this; });
}

int CStringsImpl::GetCount() {
    clearErrorObject();
    return static_cast<int>(items_.size());
}

int CStringsImpl::Add(IString* item) {
    return Insert(static_cast<int>(items_.size()), item);
}

int CStringsImpl::AddText(const char* text) {
    return TARVO_BOUNDARY(-1, [&]() {
        checkPointer(text);
        return insertNewText(static_cast<int>(items_.size()), text);
    });
}

// Takes ownership only on success; an item refused stays the caller's. index may equal the count,
// which appends: with 3 items, 0 to 3 are accepted.
int CStringsImpl::Insert(int index, IString* item) {
    clearErrorObject();
    return TARVO_BOUNDARY(-1, [&]() {
        checkPointer(item);
        if (index < 0 || index > static_cast<int>(items_.size())) {
            TARVO_THROW(ERR_BAD_INDEX, "Bad index");
        }
        // Compares pointers, not texts: the same item held twice would be released twice, while
        // separate items with equal text are fine.
        if (std::find(items_.begin(), items_.end(), item) != items_.end()) {
            TARVO_THROW(ERR_DUPLICATED, "Resource duplicated");
        }
        items_.insert(items_.begin() + index, item);
        return index;
    });
}

int CStringsImpl::InsertText(int index, const char* text) {
    return TARVO_BOUNDARY(-1, [&]() {
        checkPointer(text);
        return insertNewText(index, text);
    });
}

int CStringsImpl::insertNewText(int index, const char* text) {
    std::unique_ptr<CStringImpl> item(new CStringImpl);
    item->SetText(text);
    const int result = Insert(index, item.get());
    // When Insert refuses, item still owns the new object and deletes it on return.
    if (result >= 0) {
        // The list owns it now.
        item.release();
    }
    return result;
}

bool CStringsImpl::Remove(int index) {
    clearErrorObject();
    return TARVO_BOUNDARY(false, [&]() {
        if (index < 0 || index >= static_cast<int>(items_.size())) {
            TARVO_THROW(ERR_BAD_INDEX, "Bad index");
        }
        IString* item = items_[static_cast<size_t>(index)];
        // The pointer leaves the list before its item is released; later items move down by one
        // index.
        items_.erase(items_.begin() + index);
        if (item) {
            item->Release();
        }
        return true;
    });
}

// Searches by text, not by pointer: the answer is the first item with equal text, which may be a
// different one, and the item given need not be in the list.
int CStringsImpl::IndexOf(IString* item) {
    clearErrorObject();
    return TARVO_BOUNDARY(-1, [&]() {
        checkPointer(item);
        const char* text = item->GetStr();
        checkPointer(text);
        return IndexOfText(text);
    });
}

int CStringsImpl::IndexOfText(const char* text) {
    clearErrorObject();
    return TARVO_BOUNDARY(-1, [&]() {
        checkPointer(text);
        for (size_t i = 0; i < items_.size(); ++i) {
            const char* itemText = items_[i] ? items_[i]->GetStr() : nullptr;
            if (itemText && std::strcmp(itemText, text) == 0) {
                return static_cast<int>(i);
            }
        }
        // Finding nothing is raised as an error, as a bad pointer is, but with its own code.
        TARVO_THROW(ERR_NOT_FOUND, "The request resource does not exist");
    });
}

IString* CStringsImpl::Item(int index) {
    return TARVO_BOUNDARY(static_cast<IString*>(nullptr), [&]() {
        if (index < 0 || index >= static_cast<int>(items_.size())) {
            TARVO_THROW(ERR_BAD_INDEX, "Bad index");
        }
        // The item still belongs to the list: the caller must not release it, nor use it once it
        // is removed or the list is cleared.
        return items_[static_cast<size_t>(index)];
    });
}

void CStringsImpl::Clear() {
    clearErrorObject();
    TARVO_BOUNDARY_VOID([&]() { releaseAll(); });
}

}  // namespace TarvoBased
