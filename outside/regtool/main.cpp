// ovreg: the registry of the state root named by OVROOT, from a terminal
// (see regtool.h for the commands).

#include <cstdio>
#include <string>
#include <vector>

#include "outside/regtool/regtool.h"

int main(int argc, char** argv) {
    std::string out, err;
    const int code = ov::regtool::Run(std::vector<std::string>(argv + 1, argv + argc),
                                      ov::reg::DefaultRegistry(), &out, &err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return code;
}
