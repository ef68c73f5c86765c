// The form in which a C library calls back into our code. An exception must never unwind
// through the library's frames (its state would be left half changed, and a frame without
// unwind tables ends the program), so each callback is registered through this guard: it is
// noexcept and turns any exception into the library's own code for "abort".
//
//     curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, (tw::GuardedCallback<&OnProgress, 1>));
#pragma once

#include <type_traits>
#include <utility>

namespace tw {

template <auto Function, auto Abort>
struct CallbackGuard;

template <typename Result, typename... Args, Result (*Function)(Args...), auto Abort>
struct CallbackGuard<Function, Abort> {
    static Result Call(Args... args) noexcept {
        try {
            return Function(std::forward<Args>(args)...);
        } catch (...) {
            if constexpr (!std::is_void_v<Result>) return static_cast<Result>(Abort);
        }
    }
};

// `Function` with the same signature, never throwing: an exception gives `Abort` (a callback
// that returns nothing just returns).
template <auto Function, auto Abort>
inline constexpr auto GuardedCallback = &CallbackGuard<Function, Abort>::Call;

}  // namespace tw
