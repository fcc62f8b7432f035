/*
 * Implements the registry key calls over hive trees held by a HiveStore. Each open key is a
 * handle-table entry holding a root, a path of subkey names and the access it was opened with. The
 * key calls look up the handle and then walk that path again inside store_->Read or store_->Write,
 * so a key deleted through another handle reports ERROR_KEY_DELETED. Predefined roots never enter
 * the table and always act with KEY_ALL_ACCESS. Some writers first check under a read and repeat
 * the check under the write.
 */
#include "platform/registry/core.h"

#include <cstring>
#include <iterator>

namespace ov::reg {

namespace {

using hive::Node;

// A key counts as a root when hive::RootName knows a name for it; roots need no handle.
bool IsRoot(HKEY key) {
    return !hive::RootName(key).empty();
}

// Splits a key path into names. One trailing "\" is allowed; a leading one or
// an empty name in between is not.
LONG SplitPath(std::u16string_view path, std::vector<std::u16string>* names) {
    names->clear();
    // An empty path gives no names, which stands for the base key itself.
    if (path.empty()) return ERROR_SUCCESS;
    if (path.front() == u'\\') return ERROR_BAD_PATHNAME;
    // Only one trailing backslash is dropped: "A\\" gives {"A"}, but "A\\\\" keeps an empty last
    // name and fails.
    if (path.back() == u'\\') path.remove_suffix(1);
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find(u'\\', start);
        // For the last name, end is npos, and substr clamps the count, so the rest of the path is
        // taken.
        const std::u16string_view name = path.substr(start, end - start);
        if (name.empty()) return ERROR_BAD_PATHNAME;
        if (name.size() > kMaxKeyNameChars) return ERROR_INVALID_PARAMETER;
        names->emplace_back(name);
        if (end == std::u16string_view::npos) return ERROR_SUCCESS;
        start = end + 1;
    }
}

// Serves both const trees (reads) and mutable ones (writes); the result is null as soon as any
// name is missing.
template <class N>
N* Walk(N& root, const std::vector<std::u16string>& path) {
    N* node = &root;
    for (const auto& name : path) {
        node = node->FindSubkey(name);
        if (!node) return nullptr;
    }
    return node;
}

}  // namespace

RegistryCore::RegistryCore(std::unique_ptr<HiveStore> store) : store_(std::move(store)) {}

LONG RegistryCore::Lookup(HKEY key, OpenKey* out) const {
    if (IsRoot(key)) {
        *out = OpenKey{key, {}, KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    std::lock_guard lock(mutex_);
    const auto it = handles_.find(static_cast<std::uint32_t>(key));
    if (it == handles_.end()) return ERROR_INVALID_HANDLE;
    *out = it->second;
    return ERROR_SUCCESS;
}

HKEY RegistryCore::AddHandle(OpenKey key) {
    std::lock_guard lock(mutex_);
    // Handle numbers stay below the roots' range and are not reused while open.
    while (next_handle_ == 0 || next_handle_ >= 0x80000000u || handles_.count(next_handle_))
        next_handle_ = next_handle_ >= 0x80000000u ? 1 : next_handle_ + 1;
    // After the loop, next_handle_ is a free number between 1 and 0x7FFFFFFF. For example, taking
    // 0x7FFFFFFF leaves 0x80000000, and the next call wraps that to 1.
    const std::uint32_t id = next_handle_++;
    handles_.emplace(id, std::move(key));
    return HKEY{id};
}

LONG RegistryCore::RegOpenKeyExW(HKEY key, std::u16string_view sub_key, REGSAM access,
                                 HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = HKEY{};
    OpenKey base;
    if (LONG r = Lookup(key, &base)) return r;
    std::vector<std::u16string> names;
    if (LONG r = SplitPath(sub_key, &names)) return r;
    // The new path records each found node's own name, not the text the caller passed.
    OpenKey opened{base.root, base.path, access};
    const LONG r = store_->Read(base.root, [&](const Node& root) {
        const Node* node = Walk(root, base.path);
        // The base key was deleted after its handle was opened.
        if (!node) return ERROR_KEY_DELETED;
        for (const auto& name : names) {
            node = node->FindSubkey(name);
            if (!node) return ERROR_FILE_NOT_FOUND;
            opened.path.push_back(node->name);
        }
        return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) return r;
    *result = AddHandle(std::move(opened));
    return ERROR_SUCCESS;
}

LONG RegistryCore::RegCreateKeyExW(HKEY key, std::u16string_view sub_key, REGSAM access,
                                   HKEY* result, DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = HKEY{};
    OpenKey base;
    if (LONG r = Lookup(key, &base)) return r;
    std::vector<std::u16string> names;
    if (LONG r = SplitPath(sub_key, &names)) return r;
    // All names are validated first, so an invalid last name fails before any of its parents are
    // created.
    for (const auto& name : names)
        if (!hive::IsStorableName(name)) return ERROR_INVALID_PARAMETER;

    // An existing key opens without taking the write lock, so creating an
    // existing key works on a hive this process may only read.
    HKEY opened{};
    // Reopening repeats Lookup and SplitPath; only ERROR_FILE_NOT_FOUND goes on to creation, and
    // any other error is returned.
    LONG r = RegOpenKeyExW(key, sub_key, access, &opened);
    if (r == ERROR_SUCCESS) {
        if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
        *result = opened;
        return ERROR_SUCCESS;
    }
    if (r != ERROR_FILE_NOT_FOUND) return r;
    // KEY_CREATE_SUB_KEY on the base is needed only when something must be created.
    if (!(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;

    OpenKey created{base.root, base.path, access};
    bool is_new = false;
    // The path is walked again under the write, because keys can appear between the read and the
    // write. is_new becomes true only when a name is actually added, and only then does the store
    // hear of a change.
    r = store_->Write(base.root, [&](Node& root, bool& changed) {
        Node* node = Walk(root, base.path);
        if (!node) return ERROR_KEY_DELETED;
        for (const auto& name : names) {
            Node* child = node->FindSubkey(name);
            if (!child) {
                child = &node->Subkey(name);
                is_new = true;
            }
            created.path.push_back(child->name);
            node = child;
        }
        changed = is_new;
        return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) return r;
    // With "A\\B", where A exists and B is added, the result is REG_CREATED_NEW_KEY.
    if (disposition) *disposition = is_new ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = AddHandle(std::move(created));
    return ERROR_SUCCESS;
}

LONG RegistryCore::RegEnumKeyExW(HKEY key, DWORD index, char16_t* name, DWORD* name_chars) {
    OpenKey open;
    if (LONG r = Lookup(key, &open)) return r;
    if (!(open.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    if (!name || !name_chars) return ERROR_INVALID_PARAMETER;
    return store_->Read(open.root, [&](const Node& root) {
        const Node* node = Walk(root, open.path);
        if (!node) return ERROR_KEY_DELETED;
        // Subkeys are indexed in the map's order. An index equal to the count gives
        // ERROR_NO_MORE_ITEMS, which ends an enumeration loop.
        if (index >= node->subkeys.size()) return ERROR_NO_MORE_ITEMS;
        const std::u16string& found = std::next(node->subkeys.begin(), index)->second->name;
        // On input *name_chars counts the terminator; on output it does not. For example, "Run"
        // needs 4 and returns 3.
        if (*name_chars < found.size() + 1) return ERROR_MORE_DATA;
        std::copy(found.begin(), found.end(), name);
        name[found.size()] = 0;
        *name_chars = static_cast<DWORD>(found.size());
        return ERROR_SUCCESS;
    });
}

LONG RegistryCore::RegQueryValueExW(HKEY key, std::u16string_view value_name, DWORD* type,
                                    BYTE* data, DWORD* data_size) {
    OpenKey open;
    if (LONG r = Lookup(key, &open)) return r;
    if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    // Null data is a size query; data without data_size is refused.
    if (data && !data_size) return ERROR_INVALID_PARAMETER;
    return store_->Read(open.root, [&](const Node& root) {
        const Node* node = Walk(root, open.path);
        if (!node) return ERROR_KEY_DELETED;
        const hive::Value* value = node->FindValue(value_name);
        if (!value) return ERROR_FILE_NOT_FOUND;
        if (type) *type = value->type;
        const auto needed = static_cast<DWORD>(value->data.size());
        if (!data) {
            if (data_size) *data_size = needed;
            return ERROR_SUCCESS;
        }
        // The buffer is left untouched, and the needed size is reported so the caller can retry.
        if (*data_size < needed) {
            *data_size = needed;
            return ERROR_MORE_DATA;
        }
        if (needed) std::memcpy(data, value->data.data(), needed);
        *data_size = needed;
        return ERROR_SUCCESS;
    });
}

LONG RegistryCore::RegSetValueExW(HKEY key, std::u16string_view value_name, DWORD type,
                                  const BYTE* data, DWORD data_size) {
    OpenKey open;
    if (LONG r = Lookup(key, &open)) return r;
    if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // Null data is allowed only with size 0, which stores an empty value.
    if (!data && data_size) return ERROR_INVALID_PARAMETER;
    if (value_name.size() > kMaxValueNameChars || !hive::IsStorableName(value_name))
        return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> bytes;
    // REG_SZ bytes are read as little-endian UTF-16 up to the first NUL or the end, and an odd
    // last byte is ignored. For example, 'H',0,'i',0,0,0 gives "Hi". hive::StringData builds the
    // stored bytes from that text.
    if (type == REG_SZ) {
        std::u16string text;
        for (DWORD i = 0; i + 1 < data_size; i += 2) {
            const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
            if (c == 0) break;
            text.push_back(c);
        }
        bytes = hive::StringData(text);
    } else if (type == REG_BINARY || type == REG_DWORD) {
        if (data_size) bytes.assign(data, data + data_size);
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    return store_->Write(open.root, [&](Node& root, bool& changed) {
        Node* node = Walk(root, open.path);
        if (!node) return ERROR_KEY_DELETED;
        // changed is whatever SetValue reports, so an unchanged value leaves the store unmodified.
        changed = node->SetValue(value_name, type, std::move(bytes));
        return ERROR_SUCCESS;
    });
}

LONG RegistryCore::RegDeleteValueW(HKEY key, std::u16string_view value_name) {
    OpenKey open;
    if (LONG r = Lookup(key, &open)) return r;
    if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    // A missing value is reported without taking the write lock.
    LONG r = store_->Read(open.root, [&](const Node& root) {
        const Node* node = Walk(root, open.path);
        if (!node) return ERROR_KEY_DELETED;
        return node->FindValue(value_name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (r != ERROR_SUCCESS) return r;
    // The lookup is repeated because another writer can delete the value between the read and the
    // write; that case also gives ERROR_FILE_NOT_FOUND.
    return store_->Write(open.root, [&](Node& root, bool& changed) {
        Node* node = Walk(root, open.path);
        if (!node) return ERROR_KEY_DELETED;
        changed = node->DeleteValue(value_name);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegistryCore::RegDeleteKeyW(HKEY key, std::u16string_view sub_key) {
    OpenKey open;
    if (LONG r = Lookup(key, &open)) return r;
    std::vector<std::u16string> names;
    if (LONG r = SplitPath(sub_key, &names)) return r;
    // An empty sub_key is refused, so a handle cannot delete its own key here.
    if (names.empty()) return ERROR_INVALID_PARAMETER;
    // For example, open.path {"Software"} with sub_key "Orvo\\Old" gives parent
    // {"Software","Orvo"} and leaf "Old".
    std::vector<std::u16string> parent_path = open.path;
    parent_path.insert(parent_path.end(), names.begin(), names.end() - 1);
    const std::u16string& leaf = names.back();
    auto check = [&](const Node& root) {
        if (!Walk(root, open.path)) return ERROR_KEY_DELETED;
        const Node* parent = Walk(root, parent_path);
        const Node* target = parent ? parent->FindSubkey(leaf) : nullptr;
        if (!target) return ERROR_FILE_NOT_FOUND;
        // A key that still has subkeys is refused; values do not block deletion.
        if (!target->subkeys.empty()) return ERROR_ACCESS_DENIED;
        return ERROR_SUCCESS;
    };
    if (LONG r = store_->Read(open.root, check)) return r;
    return store_->Write(open.root, [&](Node& root, bool& changed) {
        // The check runs again under the write because the tree may have changed since the read.
        // Once it passes, the parent walk below cannot be null.
        if (LONG r = check(root)) return r;
        // Handles open on the deleted key stay in the table. Their later walks give
        // ERROR_KEY_DELETED unless a key with the same path is created again.
        Walk(root, parent_path)->subkeys.erase(leaf);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegistryCore::RegCloseKey(HKEY key) {
    // Closing a root always succeeds. An unknown handle, including one already closed, gives
    // ERROR_INVALID_HANDLE.
    if (IsRoot(key)) return ERROR_SUCCESS;
    std::lock_guard lock(mutex_);
    return handles_.erase(static_cast<std::uint32_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

std::string RegistryCore::HiveError(HKEY root) const {
    // Only roots name a hive; any other handle gives an empty string.
    return IsRoot(root) ? store_->HiveError(root) : std::string();
}

}  // namespace ov::reg
