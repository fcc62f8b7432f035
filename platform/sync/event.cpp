/*
 * Implements Event handles over shared Signal objects. Unnamed events are plain shared Signals.
 * Named ones are also recorded in a process-wide map from name to a weak pointer, so CreateNamed
 * and OpenNamed, under the map's lock, can find a live event. The event's deleter removes the map
 * entry. Set, Reset and Wait forward to the signal and fail on an empty handle.
 */
#include "platform/sync/event.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/sync/detail/signal.h"

namespace ov::sync {

namespace {

// The process's named events. An entry is removed by the deleter of its event,
// and only when it still names that event: a new event of the same name may
// have replaced it while the old one was being released.
struct NamedEvents {
    struct Entry {
        std::weak_ptr<detail::Signal> event;
        // Lets the deleter tell whether the entry is still its own, since an expired weak pointer
        // no longer yields its address.
        const detail::Signal* raw = nullptr;
    };
    std::mutex lock;
    std::map<std::u16string, Entry, std::less<>> entries;
};

NamedEvents& Registry() {
    static auto* registry = new NamedEvents();  // never destroyed: handles may outlive statics
    return *registry;
}

}  // namespace

Event Event::Create(EventKind kind, bool initially_set) {
    return Event(std::make_shared<detail::Signal>(kind == EventKind::kManualReset, initially_set));
}

Event Event::CreateNamed(std::u16string_view name, EventKind kind, bool initially_set,
                         bool* already_exists) {
    if (already_exists) *already_exists = false;
    if (name.empty()) return Create(kind, initially_set);

    auto& registry = Registry();
    std::shared_ptr<detail::Signal> event;
    {
        std::lock_guard lock(registry.lock);
        auto it = registry.entries.find(name);
        // An entry whose last handle is being released locks to null and counts as absent here.
        if (it != registry.entries.end()) event = it->second.event.lock();
        if (event) {
            if (already_exists) *already_exists = true;
        } else {
            std::u16string key(name);
            auto* raw = new detail::Signal(kind == EventKind::kManualReset, initially_set);
            // The deleter keeps its own copy of the name because the view may not outlive this
            // call.
            event = std::shared_ptr<detail::Signal>(raw, [key](detail::Signal* s) {
                auto& r = Registry();
                {
                    std::lock_guard lock(r.lock);
                    auto found = r.entries.find(key);
                    // The entry is erased before `delete s`, so while the test runs, no newer
                    // event can occupy the same address.
                    if (found != r.entries.end() && found->second.raw == s) r.entries.erase(found);
                }
                delete s;
            });
            // operator[] overwrites any expired entry still under this name.
            registry.entries[std::move(key)] = {event, raw};
        }
    }
    return Event(std::move(event));
}

Event Event::OpenNamed(std::u16string_view name) {
    auto& registry = Registry();
    std::shared_ptr<detail::Signal> event;
    {
        std::lock_guard lock(registry.lock);
        auto it = registry.entries.find(name);
        if (it != registry.entries.end()) event = it->second.event.lock();
    }
    return Event(std::move(event));
}

bool Event::Set() const {
    if (!signal_) return false;
    signal_->Set();
    return true;
}

bool Event::Reset() const {
    if (!signal_) return false;
    signal_->Reset();
    return true;
}

WaitResult Event::Wait(std::uint32_t ms) const {
    if (!signal_) return WaitResult::kFailed;
    return signal_->Wait(ms);
}

}  // namespace ov::sync
