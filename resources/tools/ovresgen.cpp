// ovresgen <module> <source folder> <output.cpp>
//
// Build-time generator: compiles the string tables, dialog templates and
// images of one resource module into a C++ source file. On a fault in the
// sources it names the file and line and exits with status 1, which stops the
// build.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "resources/tools/resgen.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ovresgen <module> <source folder> <output.cpp>\n");
        return 2;
    }
    ov::resgen::Module module;
    std::string error;
    if (!ov::resgen::LoadModule(argv[2], argv[1], module, error)) {
        std::fprintf(stderr, "ovresgen: %s\n", error.c_str());
        return 1;
    }
    const std::string source = ov::resgen::EmitModule(module);

    // Write beside the target and rename, so an interrupted run never leaves a
    // half-written file that looks up to date.
    const std::filesystem::path out = argv[3];
    const std::filesystem::path tmp = out.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << source;
        if (!f.flush()) {
            std::fprintf(stderr, "ovresgen: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::fprintf(stderr, "ovresgen: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
