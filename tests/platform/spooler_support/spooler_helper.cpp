// A second process for the platform tests.
//
//   spooler_helper argv <out> [args...]     writes the working folder and the
//                                           arguments after <out>, each ended by NUL
//   spooler_helper fds <out>                writes the numbers of its open files
//   spooler_helper set-attributes <folder> <queue> <first> <last>
//                                           sets the queue's attributes to each
//                                           value from first to last in turn
//   spooler_helper start-job <folder> <queue> <document> <ready file>
//                                           starts a raw job, writes some bytes,
//                                           creates <ready file> and waits forever
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/spooler/file_spooler.h"
#include "platform/text/text.h"

namespace {

int WriteArgv(int argc, char** argv) {
    std::ofstream out(argv[2], std::ios::binary);
    char cwd[4096] = {};
    if (!::getcwd(cwd, sizeof(cwd))) return 2;
    out << cwd << '\0';
    for (int i = 3; i < argc; ++i)
        out << argv[i] << '\0';
    return out ? 0 : 2;
}

int WriteFds(char** argv) {
    std::string list;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return 2;
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        if (std::atoi(e->d_name) == own) continue;
        list += e->d_name;
        list += '\n';
    }
    ::closedir(dir);
    std::ofstream out(argv[2]);
    out << list;
    return out ? 0 : 2;
}

int SetAttributes(char** argv) {
    ov::spool::FileSpooler spooler(argv[2]);
    const auto queue = ov::text::FromUtf8(argv[3]);
    const unsigned long first = std::strtoul(argv[4], nullptr, 0);
    const unsigned long last = std::strtoul(argv[5], nullptr, 0);
    for (unsigned long v = first; v <= last; ++v) {
        auto h = spooler.OpenPrinterW(queue, ov::spool::kPrinterAllAccess);
        if (!h) return 3;
        ov::spool::ScopedPrinter printer(spooler, *h);
        auto info = spooler.GetPrinterW(*h);
        if (!info) return 4;
        info->attributes = static_cast<std::uint32_t>(v);
        if (!spooler.SetPrinterW(*h, *info)) return 5;
    }
    return 0;
}

int StartJob(char** argv) {
    ov::spool::FileSpooler spooler(argv[2]);
    auto h = spooler.OpenPrinterW(ov::text::FromUtf8(argv[3]));
    if (!h) return 3;
    if (!spooler.StartDocPrinterA(*h, {argv[4], "RAW"})) return 4;
    const char bytes[] = "partial job";
    if (!spooler.WritePrinter(*h, bytes, sizeof(bytes) - 1)) return 5;
    { std::ofstream ready(argv[5]); }
    for (;;)
        ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "argv") == 0) return WriteArgv(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "fds") == 0) return WriteFds(argv);
    if (argc == 6 && std::strcmp(argv[1], "set-attributes") == 0) return SetAttributes(argv);
    if (argc == 6 && std::strcmp(argv[1], "start-job") == 0) return StartJob(argv);
    std::fprintf(stderr, "spooler_helper: unknown request\n");
    return 1;
}
