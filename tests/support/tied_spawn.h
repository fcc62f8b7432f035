// Starting the programs a test runs beside itself (the simulated printer, the
// status service, helper programs) so that they end with the test: a test
// that crashes or is killed for its time must not leave them running, holding
// the output pipe of whoever ran the test open.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ov::testproc {

// What happens to the child's descriptors between its start and its program,
// in the order given (the counterpart of posix_spawn's file actions).
class SpawnActions {
  public:
    void Dup2(int from, int to);
    void Open(int fd, const std::string& path, int flags, mode_t mode = 0600);
    void Close(int fd);

  private:
    friend int SpawnTied(pid_t* pid, const char* path, const SpawnActions* actions,
                         char* const argv[], char* const envp[]);
    enum class Kind { kDup2, kOpen, kClose };
    struct Action {
        Kind kind;
        int fd;
        int from;
        std::string path;
        int flags;
        mode_t mode;
    };
    std::vector<Action> actions_;
};

// Like posix_spawn: starts `path` with `argv` and `envp` (the calling
// process's environment when null) after `actions`, stores its id in `*pid`
// and returns 0, or an errno value when it could not be started (the
// program's own exec failure included). The child receives SIGKILL when the
// thread that started it ends, which is when the test process ends as long
// as it is started from the test's main thread (or any thread that outlives
// it).
int SpawnTied(pid_t* pid, const char* path, const SpawnActions* actions, char* const argv[],
              char* const envp[] = nullptr);

}  // namespace ov::testproc
