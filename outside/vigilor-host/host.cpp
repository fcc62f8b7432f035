#include "outside/vigilor-host/host.h"

#include "platform/text/text.h"

namespace ov::vigilor {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cmd;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--show" && i + 1 < args.size() && !args[i + 1].empty() && !cmd.show) {
            cmd.show = text::FromUtf8(args[++i]);
            continue;
        }
        cmd.valid = false;
    }
    return cmd;
}

std::vector<WatchedQueue> FindWatchedQueues(spool::Spooler& spooler, reg::Registry& registry) {
    std::vector<WatchedQueue> watched;
    auto queues = spooler.EnumPrintersW(spool::kPrinterEnumLocal);
    if (!queues) return watched;
    for (const spool::PrinterInfo2& q : *queues) {
        if (q.driver_name.empty() || text::FromAnsi(text::ToAnsi(q.printer_name)) != q.printer_name)
            continue;
        reg::UniqueKey key;
        if (reg::OpenKey(registry, reg::HKEY_LOCAL_MACHINE,
                         u"SOFTWARE\\Orvo\\Vigilor\\Printers\\" + q.driver_name, reg::KEY_READ,
                         &key) != reg::ERROR_SUCCESS)
            continue;
        std::u16string model;
        if (reg::QueryString(registry, key.get(), u"PrinterModel", 520, &model) !=
                reg::ERROR_SUCCESS ||
            model.empty())
            model = q.driver_name;
        watched.push_back({q.printer_name, model});
    }
    return watched;
}

}  // namespace ov::vigilor
