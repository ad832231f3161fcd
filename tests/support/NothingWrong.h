// For Qt tests whose helpers say what went wrong as text ("" when nothing
// did): a helper's failure ends the calling test function, in the helper's
// own words. (A QVERIFY inside a helper returns from the helper only, and
// the test would go on from a state it did not expect.)
#pragma once

#include <QString>
#include <QtTest>

// Fails the calling test function with text unless it is empty.
#define VERIFY_NOTHING_WRONG(text)                      \
    do {                                                \
        const QString wrong_ = (text);                  \
        QVERIFY2(wrong_.isEmpty(), qPrintable(wrong_)); \
    } while (false)
