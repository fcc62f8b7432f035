/*
 * Keeps the three hives of a MemoryRegistry as in-memory nodes behind one mutex and hands them to
 * the shared RegistryCore as its HiveStore. The core reaches a hive only through Read and Write,
 * which run its callback under the lock. ImportText and ExportText bypass the core and use the
 * concrete store to replace a hive from hive-file text or to format it back. A failed import keeps
 * the hive as it was and records a message, which HiveError returns until an import succeeds.
 */
#include "platform/registry/memory_registry.h"

#include <array>

namespace ov::reg {

namespace {

// Maps a predefined root to its slot in the hive and error arrays, or gives -1 for any other
// handle; ImportText and ExportText check for -1 before indexing.
int HiveIndex(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return 0;
    if (root == HKEY_CURRENT_USER) return 1;
    if (root == HKEY_CLASSES_ROOT) return 2;
    return -1;
}

class MemoryStore final : public HiveStore {
  public:
    MemoryStore() {
        // Names each still-empty root node after its hive, as an imported hive's root is named.
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT})
            hives_[HiveIndex(root)].name = std::u16string(hive::RootName(root));
    }

    LONG Read(HKEY root, const std::function<LONG(const hive::Node&)>& fn) override {
        std::lock_guard lock(mutex_);
        return fn(hives_[HiveIndex(root)]);
    }

    LONG Write(HKEY root, const std::function<LONG(hive::Node&, bool&)>& fn) override {
        std::lock_guard lock(mutex_);
        bool changed = false;
        return fn(hives_[HiveIndex(root)], changed);
    }

    std::string HiveError(HKEY root) const override {
        std::lock_guard lock(mutex_);
        return errors_[HiveIndex(root)];
    }

    LONG Import(HKEY root, std::string_view text) {
        hive::Node parsed;
        hive::ParseError error;
        // Parsing happens before the lock is taken, so a long text does not hold up readers; only
        // the swap into hives_ needs the lock.
        const bool ok = hive::Parse(text, hive::RootName(root), &parsed, &error);
        std::lock_guard lock(mutex_);
        const int i = HiveIndex(root);
        if (!ok) {
            errors_[i] = "<memory>:" + std::to_string(error.line) + ": " + error.message;
            return ERROR_BADDB;
        }
        hives_[i] = std::move(parsed);
        errors_[i].clear();
        return ERROR_SUCCESS;
    }

    std::string Export(HKEY root) const {
        std::lock_guard lock(mutex_);
        return hive::Format(hives_[HiveIndex(root)], hive::RootName(root));
    }

  private:
    mutable std::mutex mutex_;
    std::array<hive::Node, 3> hives_;
    std::array<std::string, 3> errors_;
};

}  // namespace

MemoryRegistry::MemoryRegistry() : RegistryCore(std::make_unique<MemoryStore>()) {}

LONG MemoryRegistry::ImportText(HKEY root, std::string_view reg_text) {
    if (HiveIndex(root) < 0) return ERROR_INVALID_HANDLE;
    return static_cast<MemoryStore&>(store()).Import(root, reg_text);
}

std::string MemoryRegistry::ExportText(HKEY root) const {
    if (HiveIndex(root) < 0) return {};
    return static_cast<MemoryStore&>(store()).Export(root);
}

}  // namespace ov::reg
