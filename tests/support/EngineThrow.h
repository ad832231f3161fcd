// What an engine call threw, for tests that expect a refusal: the
// EngineError's code and reason, so that a table of cases checks both in
// one line each.
#pragma once

#include <string>

#include "EngineError.h"

namespace TestSupport {

struct Thrown {
    int code = 0;  // 0: the call returned
    std::string reason;
};

template <class Call>
Thrown thrownBy(Call&& call) {
    try {
        call();
    } catch (const enginecommon::EngineError& e) {
        return {e.code(), e.what()};
    }
    return {};
}

}  // namespace TestSupport
