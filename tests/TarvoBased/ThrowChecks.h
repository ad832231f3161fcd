// Checks of the exceptions the base library's calls throw.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "BaseException.h"

// Fails unless body throws a CBaseException with code and message.
inline void expectThrowsCode(const std::function<void()>& body, int code, const char* message) {
    try {
        body();
        ADD_FAILURE() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), code);
        EXPECT_STREQ(e.GetMessage(), message);
    }
}
