// ovdemo-config: writes the spooler queues and registry keys of the demo
// environment into the state root named by OVROOT.
//
//   ovdemo-config --tcp-port N [--usb-socket PATH]
//
// The queue "Orvo 7730cx Color Printer PCL6" prints to the TCP/IP port
// "IP_127.0.0.1" (127.0.0.1, raw port N); with --usb-socket a second queue
// "Orvo 7730cx Color Printer PCL6 (USB)" prints to "USB001", the printer's
// local socket PATH. Data folders are made under $OVROOT/data. The programs
// speak the language of the user's locale (LC_ALL, LC_MESSAGES, LANG) when it
// is one of theirs, else English; `ovreg` changes it afterwards.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "outside/demo-config/demo_config.h"
#include "platform/paths/paths.h"
#include "platform/text/text.h"

int main(int argc, char** argv) {
    long port = 0;
    std::string usb;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--tcp-port") == 0) {
            char* end = nullptr;
            port = std::strtol(argv[i + 1], &end, 10);
            if (*end || port <= 0 || port > 65535) port = 0;
        } else if (std::strcmp(argv[i], "--usb-socket") == 0) {
            usb = argv[i + 1];
        } else {
            port = 0;
            break;
        }
    }
    if (port == 0 || argc % 2 == 0 || !std::getenv("OVROOT")) {
        std::fputs("usage: OVROOT=DIR ovdemo-config --tcp-port N [--usb-socket PATH]\n", stderr);
        return 1;
    }
    std::vector<ov::demo::DemoQueue> queues(1);
    queues[0].queue = ov::demo::kDemoModelDriver;
    queues[0].port = u"IP_127.0.0.1";
    queues[0].raw_port = static_cast<std::uint16_t>(port);
    if (!usb.empty()) {
        ov::demo::DemoQueue q;
        q.queue = std::u16string(ov::demo::kDemoModelDriver) + u" (USB)";
        q.port = u"USB001";
        q.tcp = false;
        q.path = usb;
        queues.push_back(q);
    }
    std::string why;
    if (!ov::demo::WriteQueues(queues, &why) ||
        !ov::demo::WriteRegistry(ov::paths::Root() / "data", ov::demo::kDemoModelDriver,
                                 ov::demo::kDemoModel, &why, ov::demo::LanguageOfUserLocale())) {
        std::fprintf(stderr, "ovdemo-config: %s\n", why.c_str());
        return 2;
    }
    return 0;
}
