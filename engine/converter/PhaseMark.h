/*
 * Prints milliseconds since its first call, with a label, to stderr; the clock starts even while
 * KOVRANE_PHASES is unset.
 */
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
inline void phaseMark(const char* what) {
    static const auto t0 = std::chrono::steady_clock::now();
    if (std::getenv("KOVRANE_PHASES")) {
        std::fprintf(stderr, "phase %8.1f ms %s\n",
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(), what);
    }
}
