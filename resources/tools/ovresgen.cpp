// ovresgen <module> <source folder> <output.cpp> [<ids header>]
//
// Build-time generator: compiles the string tables, dialog templates and
// images of one resource module into a C++ source file, and the names of its
// ids (names.txt) into a header for the code. On a fault in the sources it
// names the file and line and exits with status 1, which stops the build.
//
// An output that would not change is not written again: an edit to a
// translation then rebuilds the module's data but nothing that includes the
// header.

#include <cstdio>
#include <string>

#include "resources/tools/resgen.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: ovresgen <module> <source folder> <output.cpp> [<ids header>]\n");
        return 2;
    }
    ov::resgen::Module module;
    std::string error;
    if (!ov::resgen::LoadModule(argv[2], argv[1], module, error)) {
        std::fprintf(stderr, "ovresgen: %s\n", error.c_str());
        return 1;
    }
    if (!ov::resgen::WriteOutput(argv[3], ov::resgen::EmitModule(module), true, error) ||
        (argc == 5 &&
         !ov::resgen::WriteOutput(argv[4], ov::resgen::EmitIdsHeader(module), true, error))) {
        std::fprintf(stderr, "ovresgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
