// Holds a process-wide object that is never destroyed: threads that were abandoned after a
// stop time-out may still use it while static objects are torn down at exit.
#pragma once

#include <memory>
#include <utility>

namespace tw {

template <typename T>
class NoDestructor {
public:
    template <typename... Args>
    explicit NoDestructor(Args&&... args) {
        std::construct_at(&storage_.value, std::forward<Args>(args)...);
    }
    ~NoDestructor() {}
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;

    T& get() { return storage_.value; }
    const T& get() const { return storage_.value; }

private:
    union Storage {
        Storage() {}
        ~Storage() {}
        T value;
    } storage_;
};

}  // namespace tw
