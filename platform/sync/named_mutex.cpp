#include "platform/sync/named_mutex.h"

#include <errno.h>
#include <sys/file.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/paths/paths.h"
#include "platform/sync/detail/lock_file.h"

namespace ov::sync {

namespace detail {

// One per name and runtime folder in a process. Two files back it:
//   mutex.<name>.open  every process with a handle open holds a shared lock;
//                      an exclusive try tells whether another process has one.
//   mutex.<name>.lock  the process whose thread owns the mutex holds an
//                      exclusive lock.
// The creation test runs under the folder-wide lock "mutexes.guard", so two
// processes creating the same name at once cannot both see it as new.
class MutexObject {
  public:
    ~MutexObject() {
        CloseFd(open_fd);
        CloseFd(own_fd);
    }

    WaitResult TryTake(const std::shared_ptr<MutexObject>& self);
    bool Release();
    // The calling thread ends: give up what it still owns.
    void Abandon();

    int open_fd = -1;
    int own_fd = -1;

  private:
    std::mutex lock_;
    std::thread::id owner_;
    std::uint32_t depth_ = 0;
    bool abandoned_ = false;
};

}  // namespace detail

namespace {

using detail::MutexObject;

constexpr std::uint32_t kPollMs = 10;
// Encoded names longer than this are shortened to a prefix and a hash, which
// keeps every file name well below the file system's limit.
constexpr std::size_t kMaxEncodedName = 160;
constexpr std::size_t kShortenedPrefix = 100;

// Set once the list below has been destroyed: a static destructor of the main
// thread may still release a mutex after that.
thread_local bool t_owned_gone = false;

// The mutexes owned by the current thread, given up when it ends.
struct OwnedByThread {
    std::vector<std::weak_ptr<MutexObject>> owned;

    ~OwnedByThread() {
        t_owned_gone = true;
        for (auto& weak : owned)
            if (auto object = weak.lock()) object->Abandon();
    }

    void Add(const std::shared_ptr<MutexObject>& object) {
        if (!t_owned_gone) owned.emplace_back(object);
    }
    void Remove(const MutexObject* object) {
        if (t_owned_gone) return;
        std::erase_if(owned, [&](const std::weak_ptr<MutexObject>& w) {
            auto locked = w.lock();
            return !locked || locked.get() == object;
        });
    }
};

thread_local OwnedByThread t_owned;

// The process's mutex objects by the path of their lock file. An entry is
// removed by the deleter of its object, and only when it still names that
// object (same serial number): a new one may have replaced it while the old
// one was being released.
struct Registry {
    struct Entry {
        std::weak_ptr<MutexObject> object;
        std::uint64_t serial = 0;
    };
    std::mutex lock;
    std::uint64_t next_serial = 1;
    std::map<std::string, Entry> entries;
};

Registry& Objects() {
    static auto* registry = new Registry();  // never destroyed: handles may outlive statics
    return *registry;
}

char HexDigit(unsigned v) {
    return "0123456789ABCDEF"[v & 0xF];
}

// A file-name-safe, one-to-one spelling of a name: letters, digits, '-', '_'
// and '.' stand for themselves, any other unit below 0x100 becomes "%XX" and
// any other "%uXXXX". The result never holds '/', is never "." or "..", and
// is only ever used after a fixed prefix. Long results become a prefix, '~'
// (which the spelling never produces) and a 64-bit hash of the whole name.
std::string EncodeName(std::u16string_view name) {
    std::string out;
    for (char16_t c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x100) {
            out += {'%', HexDigit(c >> 4), HexDigit(c)};
        } else {
            out += {'%', 'u', HexDigit(c >> 12), HexDigit(c >> 8), HexDigit(c >> 4), HexDigit(c)};
        }
    }
    if (out.size() <= kMaxEncodedName) return out;

    std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a over the UTF-16 units
    for (char16_t c : name) {
        hash = (hash ^ (c & 0xFF)) * 0x100000001b3ull;
        hash = (hash ^ (c >> 8)) * 0x100000001b3ull;
    }
    out.resize(kShortenedPrefix);
    out.push_back('~');
    for (int shift = 60; shift >= 0; shift -= 4)
        out.push_back(HexDigit(static_cast<unsigned>(hash >> shift)));
    return out;
}

int FlockNoWait(int fd, int operation) {
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Opens the files of a mutex that this process does not have open yet and
// tells whether another process has. Null on failure.
std::unique_ptr<MutexObject> OpenObject(const std::filesystem::path& dir, const std::string& base,
                                        bool* other_process_has_it) {
    auto object = std::make_unique<MutexObject>();
    {
        detail::BriefFileLock guard(dir / "mutexes.guard");
        if (!guard.held()) return nullptr;
        object->open_fd = detail::OpenLockFile(dir / (base + ".open"));
        if (object->open_fd < 0) return nullptr;
        if (FlockNoWait(object->open_fd, LOCK_EX) == 0)
            *other_process_has_it = false;
        else if (errno == EWOULDBLOCK)
            *other_process_has_it = true;
        else
            return nullptr;
        // Exclusive tries happen only under the guard, so this does not wait.
        if (!detail::LockBriefly(object->open_fd, LOCK_SH)) return nullptr;
    }
    object->own_fd = detail::OpenLockFile(dir / (base + ".lock"));
    if (object->own_fd < 0) return nullptr;
    return object;
}

}  // namespace

namespace detail {

WaitResult MutexObject::TryTake(const std::shared_ptr<MutexObject>& self) {
    const auto me = std::this_thread::get_id();
    std::lock_guard guard(lock_);
    if (owner_ == me) {
        if (depth_ == UINT32_MAX) return WaitResult::kFailed;
        ++depth_;
        return WaitResult::kSignaled;
    }
    if (owner_ != std::thread::id()) return WaitResult::kTimedOut;
    if (FlockNoWait(own_fd, LOCK_EX) != 0)
        return errno == EWOULDBLOCK ? WaitResult::kTimedOut : WaitResult::kFailed;
    owner_ = me;
    depth_ = 1;
    const bool was_abandoned = abandoned_;
    abandoned_ = false;
    t_owned.Add(self);
    return was_abandoned ? WaitResult::kAbandoned : WaitResult::kSignaled;
}

bool MutexObject::Release() {
    std::lock_guard guard(lock_);
    if (owner_ != std::this_thread::get_id()) return false;
    if (--depth_ == 0) {
        ::flock(own_fd, LOCK_UN);
        owner_ = std::thread::id();
        t_owned.Remove(this);
    }
    return true;
}

void MutexObject::Abandon() {
    std::lock_guard guard(lock_);
    if (owner_ != std::this_thread::get_id()) return;
    ::flock(own_fd, LOCK_UN);
    owner_ = std::thread::id();
    depth_ = 0;
    abandoned_ = true;
}

}  // namespace detail

NamedMutex NamedMutex::Create(std::u16string_view name, bool* already_exists) {
    bool exists = false;
    if (already_exists) *already_exists = false;
    if (name.empty()) return {};

    const std::filesystem::path dir = paths::RuntimeDir();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return {};
    const std::string base = "mutex." + EncodeName(name);
    std::string key = (dir / base).string();

    auto& registry = Objects();
    std::shared_ptr<MutexObject> object;
    {
        std::lock_guard lock(registry.lock);
        auto it = registry.entries.find(key);
        if (it != registry.entries.end()) object = it->second.object.lock();
        if (object) {
            exists = true;
        } else {
            auto opened = OpenObject(dir, base, &exists);
            if (!opened) return {};
            const std::uint64_t serial = registry.next_serial++;
            object = std::shared_ptr<MutexObject>(opened.release(), [key, serial](MutexObject* o) {
                delete o;  // closes the files first, so a new object of the name starts clean
                auto& r = Objects();
                std::lock_guard lock(r.lock);
                auto found = r.entries.find(key);
                if (found != r.entries.end() && found->second.serial == serial)
                    r.entries.erase(found);
            });
            registry.entries[key] = {object, serial};
        }
    }
    if (already_exists) *already_exists = exists;
    return NamedMutex(std::move(object));
}

WaitResult NamedMutex::Take(std::uint32_t ms) const {
    if (!handle_) return WaitResult::kFailed;
    const Clock& clock = SystemClock();
    const std::uint64_t start = clock.NowMs();
    for (;;) {
        const WaitResult result = handle_->TryTake(handle_);
        if (result != WaitResult::kTimedOut || ms == 0) return result;
        std::uint32_t nap = kPollMs;
        if (ms != kInfinite) {
            const std::uint64_t waited = clock.NowMs() - start;
            if (waited >= ms) return WaitResult::kTimedOut;
            nap = static_cast<std::uint32_t>(std::min<std::uint64_t>(nap, ms - waited));
        }
        clock.SleepMs(nap);
    }
}

bool NamedMutex::Release() const {
    return handle_ && handle_->Release();
}

}  // namespace ov::sync
