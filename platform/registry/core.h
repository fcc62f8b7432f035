#pragma once
// The behaviour of the registry calls, shared by every implementation: handle
// table, access rights, path rules, the size protocol. Where the hives live is
// up to a HiveStore.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/registry/hive.h"
#include "platform/registry/registry.h"

namespace ov::reg {

class HiveStore {
  public:
    virtual ~HiveStore() = default;

    // Runs `fn` on the current content of the hive `root` and returns its
    // result, or the error that kept the hive from being read.
    virtual LONG Read(HKEY root, const std::function<LONG(const hive::Node&)>& fn) = 0;

    // Runs `fn` on the current content of the hive while no other writer can
    // change it, and stores the result when `fn` returns ERROR_SUCCESS with its
    // `changed` argument set. `fn` changes nothing when it fails.
    virtual LONG Write(HKEY root, const std::function<LONG(hive::Node&, bool& changed)>& fn) = 0;

    virtual std::string HiveError(HKEY root) const = 0;
};

class RegistryCore : public Registry {
  public:
    LONG RegOpenKeyExW(HKEY key, std::u16string_view sub_key, REGSAM access, HKEY* result) override;
    LONG RegCreateKeyExW(HKEY key, std::u16string_view sub_key, REGSAM access, HKEY* result,
                         DWORD* disposition) override;
    LONG RegEnumKeyExW(HKEY key, DWORD index, char16_t* name, DWORD* name_chars) override;
    LONG RegQueryValueExW(HKEY key, std::u16string_view value_name, DWORD* type, BYTE* data,
                          DWORD* data_size) override;
    LONG RegSetValueExW(HKEY key, std::u16string_view value_name, DWORD type, const BYTE* data,
                        DWORD data_size) override;
    LONG RegDeleteValueW(HKEY key, std::u16string_view value_name) override;
    LONG RegDeleteKeyW(HKEY key, std::u16string_view sub_key) override;
    LONG RegCloseKey(HKEY key) override;
    std::string HiveError(HKEY root) const override;

  protected:
    explicit RegistryCore(std::unique_ptr<HiveStore> store);
    HiveStore& store() const { return *store_; }

  private:
    // What a handle stands for: a hive and the path of a key in it (names as
    // stored), with the rights it was opened with.
    struct OpenKey {
        HKEY root{};
        std::vector<std::u16string> path;
        REGSAM access = 0;
    };

    LONG Lookup(HKEY key, OpenKey* out) const;
    HKEY AddHandle(OpenKey key);

    std::unique_ptr<HiveStore> store_;
    mutable std::mutex mutex_;
    std::unordered_map<std::uint32_t, OpenKey> handles_;
    std::uint32_t next_handle_ = 1;
};

}  // namespace ov::reg
