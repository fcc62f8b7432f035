// A status client that opens an exchange with a printer and keeps it open
// until it is killed: the client that dies mid-exchange.
//
//   srm_exchange_holder QUEUE
//
// Prints "open" once the exchange is open (exit 2 when it cannot be opened).

#include <unistd.h>

#include <cstdio>

#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "tests/outside/srm/support/srm_env.h"

int main(int argc, char** argv) {
    if (argc != 2) return 1;
    ov::srm::testing::Srm srm;
    std::string why;
    if (!srm.Bind(&why)) return 2;
    ov::srm::testing::Handle h(srm, ov::text::FromUtf8(argv[1]));
    if (h.result() != OVSRM_OK) return 2;
    // Busy (the service looking at the printer): tried again, as clients do.
    int r = OVSRM_FAILED;
    for (int attempt = 0; attempt < 50; ++attempt) {
        r = h.Start();
        if (r != OVSRM_BUSY && r != OVSRM_BUSY_POLLING) break;
        ov::SystemClock().SleepMs(100);
    }
    if (r != OVSRM_OK) return 2;
    std::printf("open\n");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    // Standard input ended: wait to be killed.
    for (;;)
        ::pause();
}
