/*
 * Keeps two tables by name: typed properties, whose text is stored and whose value is derived from
 * it, and interface pointers that are handed out as registered. Setting a property finds its
 * record, stores the text, presets the value and then calls the virtual OnPropertySet, where a
 * derived class can react. The private helpers report failure by throwing; the public lookups, the
 * setter and the name listing wrap them in TARVO_BOUNDARY, which turns a throw into a null or
 * false result.
 */
#include "avbase_cbaseavproc.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include "BaseException.h"
#include "StringImpl.h"

namespace AVBased {

namespace {

// The signed decimal integer at the start of text (leading white space
// skipped); false when there is none. Values beyond the 64-bit range are
// clamped.
bool readInteger(const std::string& text, int64_t* value) {
    // strtoll stops at the first character that does not fit, so "12abc" gives 12. When no digit
    // is found, value is left untouched, and presetValue relies on that to end up with 0.
    const char* start = text.c_str();
    char* end = nullptr;
    const long long number = std::strtoll(start, &end, 10);
    if (end == start) {
        return false;
    }
    *value = number;
    return true;
}

// Same contract as readInteger, for a floating-point number: trailing text is ignored and value
// stays as it was when no number is found. strtod follows the C locale, so the decimal point
// depends on it.
bool readReal(const std::string& text, double* value) {
    const char* start = text.c_str();
    char* end = nullptr;
    const double number = std::strtod(start, &end);
    if (end == start) {
        return false;
    }
    *value = number;
    return true;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int32_t clampToInt32(int64_t value) {
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// The value of an integer or text property as the text gives it; a double
// is left for OnPropertySet, which leaves it alone when no number is there.
void presetValue(AVProcProperty& property) {
    int64_t number = 0;
    switch (property.type) {
        case AVPROC_PROPERTY_TEXT:
            // The value aliases the record's own string, so it has to be taken again after each
            // change of text, which may move the characters.
            property.value.text = property.text.c_str();
            break;
        case AVPROC_PROPERTY_INT64:
            readInteger(property.text, &number);
            property.value.int64 = number;
            break;
        case AVPROC_PROPERTY_INT32:
            readInteger(property.text, &number);
            property.value.int32 = clampToInt32(number);
            break;
        case AVPROC_PROPERTY_INT16:
            readInteger(property.text, &number);
            // Unlike the 32-bit case this keeps the low 16 bits and does not clamp: 70000 becomes
            // 4464 and 65535 becomes -1.
            property.value.int16 = static_cast<int16_t>(number & 0xFFFF);
            break;
        default:
            break;
    }
}

std::string missingPropertyText(const char* name) {
    return std::string("Property with name(") + name + ") does not exist";
}

}  // namespace

CBaseAVProc::CBaseAVProc(const char* name, int firstCode, int secondCode)
    : firstCode_(firstCode), secondCode_(secondCode) {
    // Checked before the assignment because a std::string can't be built from a null pointer.
    if (name == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    name_ = name;
}

CBaseAVProc::~CBaseAVProc() = default;

void* CBaseAVProc::GetInterface(const char* name) {
    return TARVO_BOUNDARY(static_cast<void*>(nullptr), [&]() -> void* {
        if (name == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        const auto found = interfaces_.find(name);
        if (found == interfaces_.end()) {
            TARVO_THROW(ERR_NO_INTERFACE, name);
        }
        return found->second;
    });
}

void CBaseAVProc::Release() {
    // The object must come from new, and nothing may touch it after this call.
    delete this;
}

int CBaseAVProc::GetFirstCode() const {
    return firstCode_;
}

int CBaseAVProc::GetSecondCode() const {
    return secondCode_;
}

const char* CBaseAVProc::GetName() const {
    return name_.c_str();
}

// The reference stays valid while other properties are added, since std::map does not move its
// nodes. Call it inside a boundary, because it throws.
AVProcProperty& CBaseAVProc::findOrThrow(const char* name) {
    if (name == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    const auto found = properties_.find(name);
    if (found == properties_.end()) {
        TARVO_THROW(ERR_NOT_FOUND, missingPropertyText(name).c_str());
    }
    return found->second;
}

bool CBaseAVProc::SetProperty(const char* name, const char* text) {
    return TARVO_BOUNDARY(false, [&] {
        if (name == nullptr || text == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        AVProcProperty& property = findOrThrow(name);
        property.text = text;
        // Runs before the virtual call so that an override that skips the base still sees a fresh
        // integer or text value. Doubles are read only in the base OnPropertySet, so such an
        // override must read those itself.
        presetValue(property);
        OnPropertySet(name, property);
        return true;
    });
}

const char* CBaseAVProc::GetProperty(const char* name, int* type) {
    return TARVO_BOUNDARY(static_cast<const char*>(nullptr), [&] {
        const AVProcProperty& property = findOrThrow(name);
        if (type != nullptr) {
            *type = property.type;
        }
        // Points into the record; setting the property again may invalidate it.
        return property.text.c_str();
    });
}

::IStrings* CBaseAVProc::GetPropertyNames() {
    return TARVO_BOUNDARY(static_cast<::IStrings*>(nullptr), [this] { return listNames(); });
}

::IStrings* CBaseAVProc::listNames() const {
    // The list is given back through Release, not delete; the guard does this when adding a name
    // throws halfway.
    struct ListReleaser {
        void operator()(::IStrings* list) const { list->Release(); }
    };
    std::unique_ptr<::IStrings, ListReleaser> names(new TarvoBased::CStringsImpl());
    for (const auto& property : properties_) {
        if (names->AddText(property.first.c_str()) < 0) {
            TARVO_THROW_LAST_ERROR("Can't list the property names");
        }
    }
    return names.release();
}

void CBaseAVProc::OnPropertySet(const std::string& name, AVProcProperty& property) {
    int64_t number = 0;
    double real = 0.0;
    switch (property.type) {
        case AVPROC_PROPERTY_TEXT:
            property.value.text = property.text.c_str();
            break;
        case AVPROC_PROPERTY_DOUBLE:
            if (readReal(property.text, &real)) {
                property.value.real = real;
            }
            break;
        case AVPROC_PROPERTY_INT64:
            // When the text has no number, the value set by presetValue stays, which is 0 for the
            // integer types.
            if (readInteger(property.text, &number)) {
                property.value.int64 = number;
            }
            break;
        case AVPROC_PROPERTY_INT32:
            if (readInteger(property.text, &number)) {
                property.value.int32 = clampToInt32(number);
            }
            break;
        case AVPROC_PROPERTY_INT16:
            if (readInteger(property.text, &number)) {
                property.value.int16 = static_cast<int16_t>(number & 0xFFFF);
            }
            break;
        default:
            break;
    }
}

AVProcProperty* CBaseAVProc::FindProperty(const std::string& name) {
    const auto found = properties_.find(name);
    return found == properties_.end() ? nullptr : &found->second;
}

void CBaseAVProc::AddProperty(const std::string& name, int type, const std::string& text) {
    AVProcProperty& property = properties_[name];
    property.type = type;
    property.text = text;
    // Clears what an earlier type left in the union when a property is replaced, so a double whose
    // text has no number starts at zero.
    property.value = AVProcProperty::Value{};
    presetValue(property);
    // When this runs inside a constructor, the call reaches the OnPropertySet of the class under
    // construction, not that of a class derived further.
    OnPropertySet(name, property);
}

void CBaseAVProc::AddInterface(const std::string& name, void* pointer) {
    // A later registration under the same name replaces the earlier pointer without releasing it.
    interfaces_[name] = pointer;
}

}  // namespace AVBased
