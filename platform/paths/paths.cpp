/*
 * Works out the state, registry, spooler and runtime folders from environment variables with fixed
 * fallbacks, and creates or checks folders. RuntimeDir differs from the others: it prefers
 * XDG_RUNTIME_DIR unless OVROOT is set, and it tries to create its folder on every call.
 */
#include "platform/paths/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace ov::paths {

namespace {

// An unset variable and an empty one both give an empty path, so callers need only test empty().
std::filesystem::path FromEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::filesystem::path(v) : std::filesystem::path();
}

}  // namespace

std::filesystem::path Root() {
    if (auto root = FromEnv("OVROOT"); !root.empty()) return root;
    if (auto state = FromEnv("XDG_STATE_HOME"); !state.empty()) return state / "orvo";
    if (auto home = FromEnv("HOME"); !home.empty()) return home / ".local" / "state" / "orvo";
    return std::filesystem::temp_directory_path() / "orvo";
}

std::filesystem::path RegistryDir() {
    return Root() / "registry";
}

std::filesystem::path SpoolerDir() {
    return Root() / "spooler";
}

std::filesystem::path RuntimeDir() {
    std::filesystem::path dir;
    if (!FromEnv("OVROOT").empty()) {
        dir = Root() / "run";
    } else if (auto runtime = FromEnv("XDG_RUNTIME_DIR"); !runtime.empty()) {
        dir = runtime / "orvo";
    } else {
        dir = Root() / "run";
    }
    // The path is returned even when creation fails; WhyUnusable can then report the reason.
    EnsureDir(dir);
    return dir;
}

bool EnsureDir(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    // This ends the recursion at a path with no parent, or at a root such as "/" whose parent is
    // itself, so a missing top folder fails instead of recursing forever.
    if (!dir.has_parent_path() || dir.parent_path() == dir) return false;
    if (!EnsureDir(dir.parent_path())) return false;
    if (::mkdir(dir.c_str(), 0700) == 0) return true;
    // mkdir fails when another process created the folder in the meantime; rechecking accepts any
    // folder that now exists.
    return std::filesystem::is_directory(dir, ec);
}

std::error_code WhyUnusable(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec))
        return ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
    if (!std::filesystem::is_directory(dir, ec))
        return ec ? ec : std::make_error_code(std::errc::not_a_directory);
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return {errno, std::generic_category()};
    return {};
}

}  // namespace ov::paths
