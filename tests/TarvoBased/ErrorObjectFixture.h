// A fixture whose cases start and end with a fresh error object on the
// test's thread, with readers for it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "BaseException.h"

struct ErrorObjectFixture : ::testing::Test {
    void SetUp() override { ReleaseTarvoException(); }
    void TearDown() override { ReleaseTarvoException(); }

    static int errorCode() { return GetTarvoException()->GetCode(); }
    static std::string errorMessage() { return GetTarvoException()->GetMessage(); }
    // Leaves a failure to see whether a call clears it.
    static void markError() { GetTarvoException()->Set(99, "stale", 1, "here"); }
};
