#pragma once
// Every test program includes this first (the build adds it). A test waits
// for a state the program reports, never for a time; how long it may wait is
// only how long a loaded machine may take to get there. Qt's own five seconds
// are too short when other work keeps every core busy, and a longer bound
// costs a passing test nothing: the wait ends as soon as the state is reached.

#include <QtTest/qtestcase.h>

namespace pictova::testing {
inline constexpr int kStateWaitMs = 60000;
}  // namespace pictova::testing

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, pictova::testing::kStateWaitMs)
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, pictova::testing::kStateWaitMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, pictova::testing::kStateWaitMs)
