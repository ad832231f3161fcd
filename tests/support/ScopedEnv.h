// Environment variables set for the life of an object, and a private home
// for what runs note making (the user data folder and the temporary folder
// of a test and of the children it forks).
#pragma once

#include <cstdlib>
#include <string>

#include "TestSupport.h"

namespace TestSupport {

// Sets (or, with a null value, unsets) one environment variable for the life
// of the object; the earlier value comes back at its end.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        old_ = old != nullptr ? old : "";
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// A user data folder ("data") and a temporary folder ("tmp") of the test's
// own, in effect (XDG_DATA_HOME, TMPDIR) for the life of the object: the
// records of what this process and its children make live in the first.
class PrivateRunHome {
public:
    PrivateRunHome()
        : data_(root_.mkdir("data")),
          tmp_(root_.mkdir("tmp")),
          dataEnv_("XDG_DATA_HOME", data_.c_str()),
          tmpEnv_("TMPDIR", tmp_.c_str()) {}

    const std::string& data() const { return data_; }
    const std::string& tmp() const { return tmp_; }
    // Where the records live (RunRecords.h), made or not.
    std::string records() const { return data_ + "/Tarvo/VideoConverter/run-records"; }
    // A folder of its own for outputs (made).
    std::string folder(const std::string& name) const { return root_.mkdir(name); }

private:
    TempDir root_;
    std::string data_;
    std::string tmp_;
    ScopedEnv dataEnv_;
    ScopedEnv tmpEnv_;
};

}  // namespace TestSupport
