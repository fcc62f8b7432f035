// The commands of ovreg over the platform's registry interface.

#include "outside/regtool/regtool.h"

#include <charconv>
#include <cstdio>

#include "platform/text/text.h"

namespace ov::regtool {

namespace {

const char kUsage[] =
    "usage: ovreg get KEY NAME | set KEY NAME dword:N|sz:TEXT | delete KEY NAME | keys KEY\n";

// Maps both spellings of a root to its handle.
struct Root {
    const char* full;
    const char* brief;
    reg::HKEY key;
};
constexpr Root kRoots[] = {
    {"HKEY_LOCAL_MACHINE", "HKLM", reg::HKEY_LOCAL_MACHINE},
    {"HKEY_CURRENT_USER", "HKCU", reg::HKEY_CURRENT_USER},
    {"HKEY_CLASSES_ROOT", "HKCR", reg::HKEY_CLASSES_ROOT},
};

// Splits "ROOT\path" into its root and path; false for an unknown root.
bool SplitKey(const std::string& key, reg::HKEY* root, std::u16string* path) {
    // Without a backslash, the whole argument is the root and the path is empty, which names the
    // root key itself. Matching ignores case, so "hklm\Software" is accepted.
    const std::size_t slash = key.find('\\');
    const std::string head = key.substr(0, slash);
    for (const Root& r : kRoots) {
        if (text::EqualsIgnoreCase(text::FromUtf8(head), text::FromUtf8(r.full)) ||
            text::EqualsIgnoreCase(text::FromUtf8(head), text::FromUtf8(r.brief))) {
            *root = r.key;
            *path = slash == std::string::npos ? std::u16string()
                                               : text::FromUtf8(key.substr(slash + 1));
            return true;
        }
    }
    return false;
}

std::u16string ValueName(const std::string& name) {
    // The default value is stored under the empty name and is reached by typing "@".
    return name == "@" ? std::u16string() : text::FromUtf8(name);
}

// Gives text for the common result codes; any other code prints as its number.
std::string Describe(reg::LONG result) {
    switch (result) {
        case reg::ERROR_FILE_NOT_FOUND:
            return "no such key or value";
        case reg::ERROR_ACCESS_DENIED:
            return "access denied";
        case reg::ERROR_BADDB:
            return "the registry file cannot be read";
        default:
            return "error " + std::to_string(result);
    }
}

// One value as a line "NAME = ...".
std::string Line(const std::u16string& name, reg::DWORD type, const std::vector<reg::BYTE>& data) {
    std::string out = name.empty() ? std::string("@") : text::ToUtf8(name);
    out += " = ";
    // A value shows as a dword only when it is REG_DWORD and exactly four bytes long. The bytes
    // are little-endian, so 2A 00 00 00 prints "dword:42 (0x2a)". The top byte is cast before the
    // 24-bit shift so that the shift is done in unsigned arithmetic.
    if (type == reg::REG_DWORD && data.size() == 4) {
        const std::uint32_t v =
            data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", v);
        out += "dword:" + std::to_string(v) + " (0x" + hex + ")";
    } else if (type == reg::REG_SZ && data.size() % 2 == 0) {
        std::u16string value;
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
            const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
            if (c == 0) break;
            value += c;
        }
        out += "sz:" + text::ToUtf8(value);
    } else {
        // Any other type, or a size that does not fit its type, prints as comma-separated
        // lower-case pairs, for example "hex:01,02"; empty data prints just "hex:".
        out += "hex:";
        for (std::size_t i = 0; i < data.size(); ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, "%s%02x", i ? "," : "", data[i]);
            out += byte;
        }
    }
    return out + "\n";
}

// Appends one error line and returns the failure status. For a hive that cannot be read, it adds
// the registry's own description of the problem.
int Failed(std::string* err, const std::string& what, reg::LONG result, reg::Registry& registry,
           reg::HKEY root) {
    *err += "ovreg: " + what + ": " + Describe(result);
    if (result == reg::ERROR_BADDB) *err += " (" + registry.HiveError(root) + ")";
    *err += "\n";
    return kExitFailed;
}

int Get(reg::Registry& registry, reg::HKEY root, const std::u16string& path,
        const std::string& name, const std::string& key_text, std::string* out, std::string* err) {
    reg::UniqueKey key;
    // Opening the key in its own step lets the message name only the key when it is the key that
    // is missing.
    if (const reg::LONG r = reg::OpenKey(registry, root, path, reg::KEY_READ, &key);
        r != reg::ERROR_SUCCESS)
        return Failed(err, key_text, r, registry, root);
    reg::DWORD type = 0;
    std::vector<reg::BYTE> data;
    const std::u16string value_name = ValueName(name);
    if (const reg::LONG r = reg::QueryBinary(registry, key.get(), value_name, &type, &data);
        r != reg::ERROR_SUCCESS)
        return Failed(err, key_text + " " + name, r, registry, root);
    *out += Line(value_name, type, data);
    return kExitOk;
}

int Set(reg::Registry& registry, reg::HKEY root, const std::u16string& path,
        const std::string& name, const std::string& value, const std::string& key_text,
        std::string* err) {
    reg::LONG r = reg::ERROR_SUCCESS;
    // rfind with position 0 matches only at the start, so this is a prefix test.
    if (value.rfind("dword:", 0) == 0) {
        const std::string number = value.substr(6);
        // Only a "0x" or "0X" prefix selects base 16. For an unsigned type, from_chars accepts
        // neither '+' nor '-'.
        const bool hex = number.rfind("0x", 0) == 0 || number.rfind("0X", 0) == 0;
        const char* first = number.data() + (hex ? 2 : 0);
        const char* last = number.data() + number.size();
        std::uint32_t v = 0;
        const auto [end, ec] = std::from_chars(first, last, v, hex ? 16 : 10);
        // first == last catches "dword:" and "dword:0x" with no digits; end != last rejects
        // trailing text such as "12a"; a number above 32 bits sets ec. For example, "dword:0x1F"
        // writes 31.
        if (ec != std::errc() || end != last || first == last) {
            *err += "ovreg: not a 32-bit number: " + number + "\n";
            return kExitUsage;
        }
        // WriteDword and WriteString take the root and path directly, not an opened key.
        r = reg::WriteDword(registry, root, path, ValueName(name), v);
    } else if (value.rfind("sz:", 0) == 0) {
        r = reg::WriteString(registry, root, path, ValueName(name),
                             text::FromUtf8(value.substr(3)));
    } else {
        *err += "ovreg: a value is dword:N or sz:TEXT\n";
        return kExitUsage;
    }
    // A malformed value has already returned the usage status, so nothing is written in that case.
    if (r != reg::ERROR_SUCCESS) return Failed(err, key_text + " " + name, r, registry, root);
    return kExitOk;
}

int Delete(reg::Registry& registry, reg::HKEY root, const std::u16string& path,
           const std::string& name, const std::string& key_text, std::string* err) {
    reg::UniqueKey key;
    reg::LONG r = reg::OpenKey(registry, root, path, reg::KEY_SET_VALUE, &key);
    // Deleting needs only KEY_SET_VALUE. The delete runs only if the open succeeded, so one Failed
    // call reports whichever step failed.
    if (r == reg::ERROR_SUCCESS) r = registry.RegDeleteValueW(key.get(), ValueName(name));
    if (r != reg::ERROR_SUCCESS) return Failed(err, key_text + " " + name, r, registry, root);
    return kExitOk;
}

int Keys(reg::Registry& registry, reg::HKEY root, const std::u16string& path,
         const std::string& key_text, std::string* out, std::string* err) {
    reg::UniqueKey key;
    reg::LONG r = reg::OpenKey(registry, root, path, reg::KEY_READ, &key);
    std::vector<std::u16string> names;
    // Same chaining as Delete: enumeration runs only on an opened key, and a single check reports
    // either failure.
    if (r == reg::ERROR_SUCCESS) r = reg::EnumSubkeys(registry, key.get(), &names);
    if (r != reg::ERROR_SUCCESS) return Failed(err, key_text, r, registry, root);
    for (const auto& n : names)
        *out += text::ToUtf8(n) + "\n";
    return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& args, reg::Registry& registry, std::string* out,
        std::string* err) {
    // Appends the usage text and returns the usage status, for every form that matches no command.
    const auto usage = [&] {
        *err += kUsage;
        return kExitUsage;
    };
    if (args.size() < 2) return usage();
    const std::string& command = args[0];
    reg::HKEY root{};
    std::u16string path;
    // The key is checked before the command name, so a bad key is reported even when the command
    // is unknown too.
    if (!SplitKey(args[1], &root, &path)) {
        *err +=
            "ovreg: a key starts with HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or "
            "HKEY_CLASSES_ROOT (or HKLM, HKCU, HKCR): " +
            args[1] + "\n";
        return kExitUsage;
    }
    // `rest` holds what follows the command and the key. Each command needs an exact count, so
    // extra arguments fall through to usage.
    const std::vector<std::string> rest(args.begin() + 2, args.end());
    if (command == "get" && rest.size() == 1)
        return Get(registry, root, path, rest[0], args[1], out, err);
    if (command == "set" && rest.size() == 2)
        return Set(registry, root, path, rest[0], rest[1], args[1], err);
    if (command == "delete" && rest.size() == 1)
        return Delete(registry, root, path, rest[0], args[1], err);
    if (command == "keys" && rest.empty()) return Keys(registry, root, path, args[1], out, err);
    return usage();
}

}  // namespace ov::regtool
