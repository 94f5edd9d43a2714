// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The event-loop boundary for Qt signals. Qt leaves an exception that escapes a slot
// undefined, and Corvane's handlers fail by throwing, so every control and menu item is
// connected through `guarded`: a failure is reported on the standard error stream and the
// loop goes on. Whatever the handler changed before it failed stays changed.

#include "model/failure.h"

#include <iostream>
#include <type_traits>
#include <utility>

namespace corvane {

// Wraps `handler` into a slot. The signal's arguments reach the handler when it takes
// them; a handler without parameters is called without them.
template <typename Handler> auto guarded(Handler handler) {
    return [handler = std::move(handler)](auto&&... args) {
        reportingFailures(std::cerr, [&] {
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>) {
                handler(std::forward<decltype(args)>(args)...);
            } else {
                handler();
            }
        });
    };
}

} // namespace corvane
