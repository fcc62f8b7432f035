#pragma once
// A request for the exchange engine in one line, for tests that ask for many
// exchanges with different fields.

#include <cstdint>
#include <string_view>

#include "tool/link/exchange_types.h"

namespace ov::link::testing {

inline ExchangeRequest MakeRequest(ExchangeMode mode, ReadinessClass readiness_class,
                                   int restart_now, std::uint32_t flags,
                                   std::u16string_view command, std::u16string_view follow_up) {
    ExchangeRequest r;
    r.mode = mode;
    r.readiness_class = readiness_class;
    r.restart_now = restart_now;
    r.flags = flags;
    r.command.assign(command);
    r.follow_up.assign(follow_up);
    return r;
}

}  // namespace ov::link::testing
