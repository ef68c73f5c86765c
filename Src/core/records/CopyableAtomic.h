// A value shared between threads that records copy like a plain field. std::atomic is not
// copyable, but the task-list item must copy as a snapshot while task threads change its
// state and progress in place.
#pragma once

#include <atomic>

namespace tw {

template <typename T>
class CopyableAtomic {
public:
    CopyableAtomic() noexcept : value_(T{}) {}
    CopyableAtomic(T value) noexcept : value_(value) {}  // NOLINT: reads like the plain field it replaces
    CopyableAtomic(const CopyableAtomic& other) noexcept : value_(other.load()) {}
    CopyableAtomic& operator=(const CopyableAtomic& other) noexcept {
        store(other.load());
        return *this;
    }
    CopyableAtomic& operator=(T value) noexcept {
        store(value);
        return *this;
    }
    operator T() const noexcept { return load(); }  // NOLINT
    T load() const noexcept { return value_.load(std::memory_order_acquire); }
    void store(T value) noexcept { value_.store(value, std::memory_order_release); }
    T exchange(T value) noexcept { return value_.exchange(value, std::memory_order_acq_rel); }
    T fetch_add(T delta) noexcept { return value_.fetch_add(delta, std::memory_order_acq_rel); }
    bool compare_exchange(T& expected, T desired) noexcept {
        return value_.compare_exchange_strong(expected, desired, std::memory_order_acq_rel);
    }

private:
    std::atomic<T> value_;
};

}  // namespace tw
