// printersim: a simulated printer that speaks PJL on its raw port.
//
//   printersim [--config FILE] [--control DIR]
//   printersim ctl SOCKET-OR-DIR PRINTER COMMAND...
//   printersim encode-password PIN [KEY]
//
// See README.md in this folder.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outside/printersim/core/config.h"
#include "outside/printersim/core/ctl_client.h"
#include "outside/printersim/core/password.h"
#include "outside/printersim/core/server.h"

namespace {

// Set only after Start succeeds and cleared after Run returns, so a signal outside that window
// does nothing.
ov::printersim::Simulator* g_simulator = nullptr;

// Installed for SIGINT and SIGTERM. It only asks the simulator to stop, which lets Run return and
// main exit normally.
extern "C" void OnSignal(int) {
    if (g_simulator) g_simulator->Stop();
}

int Usage() {
    std::fputs(
        "usage: printersim [--config FILE] [--control DIR]\n"
        "       printersim ctl SOCKET-OR-DIR PRINTER COMMAND...   (PRINTER - for list, shutdown)\n"
        "       printersim encode-password PIN [KEY]\n",
        stderr);
    return 2;
}

int RunCtl(int argc, char** argv) {
    // Needs at least "printersim ctl TARGET PRINTER" and one command word.
    if (argc < 5) return Usage();
    std::vector<std::string> words(argv + 4, argv + argc);
    const auto reply = ov::printersim::SendControl(argv[2], argv[3], words);
    // Exits with 2 when no reply could be had, with 1 when the simulator answered with an error,
    // and with 0 after printing the reply on stdout.
    if (!reply.connected) {
        std::fprintf(stderr, "printersim: %s\n", reply.text.c_str());
        return 2;
    }
    if (!reply.ok) {
        std::fprintf(stderr, "printersim: %s\n", reply.text.c_str());
        return 1;
    }
    std::fputs(reply.text.c_str(), stdout);
    return 0;
}

int EncodePassword(int argc, char** argv) {
    // The PIN is checked before any key is parsed. Without a KEY argument, the default panel key
    // is used.
    if (argc < 3 || argc > 4 || !ov::printersim::IsValidPanelPassword(argv[2])) return Usage();
    auto key = ov::printersim::kDefaultPanelKey;
    if (argc == 4) {
        const auto parsed = ov::printersim::ParsePanelKey(argv[3]);
        if (!parsed) return Usage();
        key = *parsed;
    }
    std::printf("%s\n", ov::printersim::EncodePanelPassword(argv[2], key).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "ctl") == 0) return RunCtl(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "encode-password") == 0)
        return EncodePassword(argc, argv);

    std::string config_file;
    std::string control_dir;
    // Every argument must be one of the two flags followed by its value. Anything else, including
    // a final flag with no value, prints usage and exits with 2.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--config" && i + 1 < argc)
            config_file = argv[++i];
        else if (a == "--control" && i + 1 < argc)
            control_dir = argv[++i];
        else
            return Usage();
    }

    ov::printersim::SimConfig config;
    if (!config_file.empty()) {
        auto loaded = ov::printersim::LoadConfig(config_file);
        if (!loaded.config) {
            std::fprintf(stderr, "printersim: %s\n", loaded.error.c_str());
            return 2;
        }
        config = std::move(*loaded.config);
    } else {
        // Without a config file, the simulator runs a single default printer.
        config.printers.push_back(ov::printersim::DefaultPrinterConfig("SimPrinter"));
    }
    // --control overrides any control directory given in the config file.
    if (!control_dir.empty()) config.control_dir = control_dir;

    // With SIGPIPE ignored, writing to a peer that has closed returns an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    ov::printersim::Simulator simulator(std::move(config));
    std::string error;
    if (!simulator.Start(error)) {
        std::fprintf(stderr, "printersim: %s\n", error.c_str());
        return 1;
    }
    g_simulator = &simulator;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // The endpoint lines, the control socket and the final "ready" line are flushed together, so a
    // process reading stdout sees every endpoint before "ready".
    for (const auto& e : simulator.endpoints())
        std::printf("printer %s %s %s\n", e.printer.c_str(), e.kind.c_str(), e.address.c_str());
    std::printf("control %s\nready\n", simulator.control_socket().c_str());
    std::fflush(stdout);
    simulator.Run();
    g_simulator = nullptr;
    return 0;
}
