/*
 * Carries failures both ways between thrown exceptions and the thread's error object.
 * recordCurrentException turns the exception being handled into the object's code, text and place,
 * and throwLastError turns the object back into an exception. Both copies go through Set, and a
 * code of 0 means that no error is held.
 */
#include "BaseException.h"

#include <cstdio>

CBaseException::CBaseException() = default;

CBaseException::CBaseException(int code, const char* message, int line, const char* file) {
    Set(code, message, line, file);
}

CBaseException::CBaseException(const ITarvoException* from) {
    if (!from) {
        return;
    }
    int line = 0;
    std::string file = from->GetSource(&line);
    std::string message = from->GetMessage();
    Set(from->GetCode(), message.c_str(), line, file.c_str());
}

CBaseException::CBaseException(const CBaseException& other) = default;
CBaseException& CBaseException::operator=(const CBaseException& other) = default;
CBaseException::~CBaseException() = default;

int CBaseException::GetCode() const { return code_; }

const char* CBaseException::GetMessage() const { return message_.c_str(); }

const char* CBaseException::GetSource(int* line) const {
    if (line) {
        *line = line_;
    }
    return file_.c_str();
}

void CBaseException::Set(int code, const char* message, int line, const char* file) {
    // The texts may point into this object; copy before replacing.
    std::string newMessage = message ? message : "";
    std::string newFile = file ? file : "";
    // Both strings are already built, and the swaps allocate nothing, so running out of memory
    // above leaves the old error whole.
    code_ = code;
    line_ = line;
    message_.swap(newMessage);
    file_.swap(newFile);
}

void CBaseException::Clear() {
    // Line and file keep their old values, so the code is what tells whether an error is held.
    code_ = 0;
    message_.clear();
}

void CBaseException::Assign(const ITarvoException* other) {
    if (!other || other == this) {
        return;
    }
    int line = 0;
    std::string file = other->GetSource(&line);
    std::string message = other->GetMessage();
    Set(other->GetCode(), message.c_str(), line, file.c_str());
}

std::string describe_last_exception() {
    const ITarvoException* error = GetTarvoException();
    if (error->GetCode() == 0) {
        return std::string();
    }
    int line = 0;
    // A statement of its own, because the operands of + have no fixed order and line must be
    // filled before it is read.
    const char* file = error->GetSource(&line);
    return "[!!! Exception Code: " + std::to_string(error->GetCode()) + "\nMsg: " +
           error->GetMessage() + "\nFile: " + file + "\nLine: " + std::to_string(line) + " !!!]";
}

namespace TarvoBased {

void recordCurrentException(int line, const char* file) {
    ITarvoException* error = GetTarvoException();
    try {
        // Rethrows to sort by type; with no exception being handled this would end the process.
        throw;
    } catch (const CBaseException& e) {
        // Keeps the place of the original throw; the line and file passed in serve the other two
        // branches.
        error->Assign(&e);
    } catch (const std::exception& e) {
        error->Set(ERR_STD_EXCEPTION, e.what(), line, file);
    } catch (...) {
        error->Set(ERR_UNEXPECTED, "Unknown exception", line, file);
    }
}

void throwLastError(const char* text, int line, const char* file) {
    const ITarvoException* error = GetTarvoException();
    if (error->GetCode() != 0) {
        throw CBaseException(error);
    }
    throw CBaseException(ERR_UNEXPECTED, text, line, file);
}

}  // namespace TarvoBased
