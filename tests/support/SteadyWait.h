// Waiting for a value to settle, for Qt tests of work that goes on for a
// moment after it was told to stop (a paused conversion finishing what it
// had in hand): the event loop runs meanwhile.
#pragma once

#include <QtTest>

namespace SteadyWait {

// Waits (limitMs at most) until value() reads the same over holdMs; true
// when it did.
template <typename Read>
bool untilSteady(Read value, int holdMs, int limitMs) {
    return QTest::qWaitFor(
        [&] {
            const auto before = value();
            QTest::qWait(holdMs);
            return value() == before;
        },
        limitMs);
}

}  // namespace SteadyWait
