/*
 * Declares the adapter that implements the Spooler interface over a platform spool::Spooler, which
 * it holds by reference and does not own. Platform wraps the interface's Handle as the platform's
 * PrinterHandle for each call that takes one.
 */
#pragma once
// The print job's spooler calls carried out by the platform spooler.

#include "platform/spooler/spooler.h"
#include "tool/link/spool_job.h"

namespace ov::link {

class PlatformSpooler final : public Spooler {
  public:
    explicit PlatformSpooler(spool::Spooler& spooler) : spooler_(spooler) {}

    bool OpenPrinterW(const char16_t* name, Handle* handle) override;
    std::uint32_t StartDocPrinterA(Handle handle, const DocInfo1A& info) override;
    bool WritePrinter(Handle handle, const void* data, std::uint32_t count,
                      std::uint32_t* written) override;
    bool EndDocPrinter(Handle handle) override;
    bool ClosePrinter(Handle handle) override;

  private:
    static spool::PrinterHandle Platform(Handle h) { return spool::PrinterHandle{h}; }

    spool::Spooler& spooler_;
};

}  // namespace ov::link
