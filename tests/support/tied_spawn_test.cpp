// A child started for a test ends with the test process, however that ends;
// and it starts like a posix_spawn child otherwise.

#include "tests/support/tied_spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace ov::testproc {
namespace {

// True when everything holding the write end of the pipe `fd` reads from
// has gone within `limit`.
bool ClosedWithin(int fd, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char c;
        const ssize_t got = ::read(fd, &c, 1);
        if (got == 0) return true;
        if (got < 0 && errno != EINTR) return false;
    }
}

TEST(TiedSpawn, TheChildEndsWithTheProcessThatStartedIt) {
    // What ctest sees: a pipe whose write end the test process and, through
    // its standard output, its child hold. Here a "test process" starts a
    // long sleeper on the pipe, says its id, then dies as a killed or
    // timed-out test would.
    const struct {
        const char* name;
        int signal;
    } ends[] = {{"killed", SIGKILL}, {"timed out", SIGTERM}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        int pipe_fds[2];
        ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
        int told[2];
        ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
        const pid_t test = ::fork();
        ASSERT_GE(test, 0);
        if (test == 0) {
            ::signal(end.signal, SIG_DFL);
            SpawnActions actions;
            actions.Dup2(pipe_fds[1], 1);
            char sleep_path[] = "/bin/sleep";
            char seconds[] = "60";
            char* argv[] = {sleep_path, seconds, nullptr};
            pid_t child = -1;
            if (SpawnTied(&child, sleep_path, &actions, argv) != 0) ::_exit(2);
            (void)::write(told[1], &child, sizeof child);
            for (;;)
                ::pause();
        }
        ::close(pipe_fds[1]);
        ::close(told[1]);
        pid_t child = -1;
        ASSERT_EQ(::read(told[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
        ::close(told[0]);
        ASSERT_GT(child, 0);
        EXPECT_EQ(::kill(child, 0), 0);  // it runs

        ::kill(test, end.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(test, &status, 0), test);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The sleeper would hold the pipe for a minute; it goes at once.
        EXPECT_TRUE(ClosedWithin(pipe_fds[0], std::chrono::seconds(5)));
        if (::kill(child, 0) == 0) ::kill(child, SIGKILL);  // never left behind
        ::close(pipe_fds[0]);
    }
}

TEST(TiedSpawn, StartsLikePosixSpawn) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tied_spawn_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "out.txt").string();

    SpawnActions actions;
    actions.Open(1, out, O_WRONLY | O_CREAT | O_TRUNC);
    char sh[] = "/bin/sh";
    char dash_c[] = "-c";
    char script[] = "echo \"$TIED_WORD\"; exit 3";
    char* argv[] = {sh, dash_c, script, nullptr};
    char word[] = "TIED_WORD=here";
    char* envp[] = {word, nullptr};
    pid_t pid = -1;
    ASSERT_EQ(SpawnTied(&pid, sh, &actions, argv, envp), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "here");

    // A program that cannot run is an error of the start, as with posix_spawn.
    char missing[] = "/nonexistent/program";
    char* missing_argv[] = {missing, nullptr};
    pid = -1;
    EXPECT_EQ(SpawnTied(&pid, missing, nullptr, missing_argv), ENOENT);
    EXPECT_EQ(pid, -1);
    SpawnActions bad;
    bad.Open(1, (dir / "no" / "such" / "dir").string(), O_WRONLY | O_CREAT);
    EXPECT_EQ(SpawnTied(&pid, sh, &bad, argv, envp), ENOENT);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ov::testproc
