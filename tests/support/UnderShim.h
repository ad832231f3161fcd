// Tests that run only in a run of the suite's own tests under the file
// system shim (TestSupport::runOwnTests with FS_SHIM_PRELOAD): elsewhere they
// are skipped.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Declares std::string `into`, the value of the shim's variable; skips the
// test when this process does not run under the shim.
#define SHIM_SETTING_OR_SKIP(variable, into)                              \
    const char* into##Value = std::getenv(variable);                      \
    if (into##Value == nullptr || std::getenv("LD_PRELOAD") == nullptr) { \
        GTEST_SKIP() << "runs under the file system shim only";           \
    }                                                                     \
    const std::string into = into##Value
