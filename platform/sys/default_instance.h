#pragma once
// A process-wide default implementation of an interface that tests and
// programs can replace (dependency injection with a default). The real
// implementation is made on first use; a replacement stays in place until it
// is replaced again, and Set(nullptr) goes back to the real one. Replaced
// objects are kept alive until the process ends, because a call that began on
// one may still be running on another thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ov::sys {

template <class T>
class DefaultInstance {
  public:
    using Factory = std::shared_ptr<T> (*)();
    explicit DefaultInstance(Factory make_real) : make_real_(make_real) {}

    T& Get() {
        if (T* p = current_.load(std::memory_order_acquire)) return *p;
        std::lock_guard lock(mutex_);
        if (!current_.load(std::memory_order_relaxed)) {
            if (!real_) real_ = make_real_();
            current_.store(real_.get(), std::memory_order_release);
        }
        return *current_.load(std::memory_order_relaxed);
    }

    void Set(std::shared_ptr<T> instance) {
        std::lock_guard lock(mutex_);
        if (!instance) {
            current_.store(nullptr, std::memory_order_release);
            return;
        }
        Install(std::move(instance));
    }

  private:
    void Install(std::shared_ptr<T> instance) {
        T* raw = instance.get();
        kept_.push_back(std::move(instance));
        current_.store(raw, std::memory_order_release);
    }

    Factory make_real_;
    std::mutex mutex_;
    std::atomic<T*> current_{nullptr};
    std::shared_ptr<T> real_;
    std::vector<std::shared_ptr<T>> kept_;
};

}  // namespace ov::sys
