// The per-thread error object behind GetTarvoException.
#include "TarvoRuntime.h"

#include <memory>
#include <string>

namespace {

class ThreadErrorObject final : public ITarvoException {
public:
    int GetCode() const override { return code_; }
    const char* GetMessage() const override { return message_.c_str(); }
    const char* GetSource(int* line) const override {
        if (line) {
            *line = line_;
        }
        return file_.c_str();
    }
    void Set(int code, const char* message, int line, const char* file) override {
        // Copy the texts first: they may point into this object.
        std::string newMessage = message ? message : "";
        std::string newFile = file ? file : "";
        code_ = code;
        line_ = line;
        // Swapping cannot fail, so if a copy above runs out of memory the object still holds its
        // former error whole.
        message_.swap(newMessage);
        file_.swap(newFile);
    }
    void Clear() override {
        code_ = 0;
        message_.clear();
    }
    void Assign(const ITarvoException* other) override {
        // Null and self-assignment leave the current error as it is.
        if (!other || other == this) {
            return;
        }
        int line = 0;
        // GetSource fills line as well as returning the file, so it has to run before Set is given
        // both.
        std::string file = other->GetSource(&line);
        std::string message = other->GetMessage();
        Set(other->GetCode(), message.c_str(), line, file.c_str());
    }

private:
    int code_ = 0;
    int line_ = 0;
    std::string message_;
    std::string file_;
};

// One object per thread, made on first use and freed when the thread ends or calls
// ReleaseTarvoException.
thread_local std::unique_ptr<ThreadErrorObject> t_errorObject;

}  // namespace

ITarvoException* GetTarvoException() {
    if (!t_errorObject) {
        t_errorObject = std::make_unique<ThreadErrorObject>();
    }
    return t_errorObject.get();
}

// Pointers this thread got from GetTarvoException dangle afterwards; its next call there makes a
// fresh object with code 0.
void ReleaseTarvoException() { t_errorObject.reset(); }
