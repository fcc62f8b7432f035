// Reply parsing speed: linear in the reply's size and at least 100 MB/s of
// reply text; delivering the System Settings reply (34 records) with its
// completeness check within 50 microseconds.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "platform/text/text.h"
#include "tool/link/pjl_message.h"
#include "tool/pages/reply_check.h"
#include "tool/pages/system_settings_queries.h"

namespace {

using namespace ov;

// Each iteration frees what the previous one built. Without this the C
// library hands the freed heap back to the system every time and the next
// iteration pays page faults for all of it again, which measures the kernel
// rather than the parser; a running program keeps its heap warm.
const bool kWarmHeap = [] {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    return true;
}();

std::string Block(std::u16string_view header, std::string_view body) {
    return text::ToAnsi(header) + std::string(body) + "\r\n\f";
}

// The answer to a query table, as the relay hands it over (8-bit text).
std::string ReplyFor(pages::QueryTable table) {
    std::string reply;
    for (const auto& r : table) {
        if (r.Query() == u"@PJL INFO IWADEVICE\r\n")
            reply += Block(r.Query(),
                           "SERVICETAG=ABC1234\r\nEXPCODE=123\r\nFWVER=201303270000\r\n"
                           "AUTOPOWEROFF=ON\r\nRAMDISKDEF=450");
        else if (r.Query() == u"@PJL INFO IWAOPTIONS\r\n")
            reply += Block(r.Query(), "DUPLEX\r\nTRAY2\r\nMPC");
        else
            reply += Block(r.Query(), "NORMAL");
    }
    return reply;
}

void BM_ParseReply(benchmark::State& state) {
    const std::string one = ReplyFor(pages::system_settings::kQueriesWithAutoOff);
    std::string reply;
    while (reply.size() < static_cast<std::size_t>(state.range(0)))
        reply += one;
    const std::u16string text = text::FromAnsi(reply);
    for (auto _ : state) {
        link::ReplyList list;
        benchmark::DoNotOptimize(link::ParseReply(text, list));
        benchmark::DoNotOptimize(list.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
    state.SetComplexityN(static_cast<std::int64_t>(reply.size()));
}
BENCHMARK(BM_ParseReply)->RangeMultiplier(8)->Range(1 << 10, 1 << 22)->Complexity(benchmark::oN);

void BM_DeliverSystemSettingsReply(benchmark::State& state) {
    const pages::QueryTable table = pages::system_settings::kQueriesWithAutoOff;
    const std::string reply = ReplyFor(table);
    for (auto _ : state) {
        link::PjlMessage message;
        const bool complete = message.SetReply(text::FromAnsi(reply), true);
        const bool satisfied = complete && pages::IsReplyComplete(message.Entries(), table);
        if (!satisfied) state.SkipWithError("reply does not satisfy its table");
        benchmark::DoNotOptimize(satisfied);
    }
    state.counters["records"] = static_cast<double>(table.size());
}
BENCHMARK(BM_DeliverSystemSettingsReply)->Unit(benchmark::kMicrosecond);

}  // namespace
