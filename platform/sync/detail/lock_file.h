#pragma once
// Small helpers around flock(2) on files of the runtime folder.
//
// Every descriptor is opened close-on-exec: a program started by this process
// must not inherit a lock and keep it after this process has ended.

#include <filesystem>

namespace ov::sync::detail {

// Opens (creating with mode 0600) `path` for locking; -1 on failure. Refuses
// to follow a symbolic link in the last component.
int OpenLockFile(const std::filesystem::path& path);

// Takes flock `operation` (LOCK_SH or LOCK_EX) on `fd`, polling without
// blocking so that a stopped peer cannot hang the caller: gives up after a few
// seconds of real time. Only for locks that peers hold for a few system calls.
bool LockBriefly(int fd, int operation);

// Closes `fd` when it is not -1 and sets it to -1.
void CloseFd(int& fd);

// Holds an exclusive brief lock on a file for the life of the object.
class BriefFileLock {
  public:
    explicit BriefFileLock(const std::filesystem::path& path);
    ~BriefFileLock();
    BriefFileLock(const BriefFileLock&) = delete;
    BriefFileLock& operator=(const BriefFileLock&) = delete;
    bool held() const { return held_; }

  private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace ov::sync::detail
