#pragma once
// One print job through the spooler: a block of bytes sent unchanged under a
// document name (the test-chart print files).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ov::link {

// The spooler calls a print job makes, named after the Windows calls. Handles
// are opaque; 0 is no printer.
class Spooler {
  public:
    using Handle = std::uintptr_t;

    // DOC_INFO_1A: document name, output file, data type (null: none).
    struct DocInfo1A {
        const char* doc_name = nullptr;
        const char* output_file = nullptr;
        const char* datatype = nullptr;
    };

    virtual ~Spooler() = default;
    // Opens the named printer without defaults; false leaves `handle` 0.
    virtual bool OpenPrinterW(const char16_t* name, Handle* handle) = 0;
    // Starts a document at level 1; returns the job id, 0 on failure.
    virtual std::uint32_t StartDocPrinterA(Handle handle, const DocInfo1A& info) = 0;
    virtual bool WritePrinter(Handle handle, const void* data, std::uint32_t count,
                              std::uint32_t* written) = 0;
    virtual bool EndDocPrinter(Handle handle) = 0;
    virtual bool ClosePrinter(Handle handle) = 0;
};

// A job object: the printer is opened by Send and closed when the object
// is destroyed.
class SpoolJob {
  public:
    // Printer names are held in a 260-character buffer; a longer name is
    // refused rather than cut to the name of another printer.
    static constexpr std::size_t kMaxPrinterChars = 259;
    // Document names are 8-bit text cut to this many bytes.
    static constexpr std::size_t kMaxDocNameBytes = 259;

    explicit SpoolJob(Spooler& spooler) : spooler_(spooler) {}
    ~SpoolJob();
    SpoolJob(const SpoolJob&) = delete;
    SpoolJob& operator=(const SpoolJob&) = delete;

    // Opens the printer, starts a document, writes all bytes in one call and
    // ends the document. True only when every byte was written and the
    // document ended well.
    bool Send(std::u16string_view printer, std::u16string_view doc_name,
              std::span<const std::uint8_t> bytes);

  private:
    Spooler& spooler_;
    Spooler::Handle handle_ = 0;
};

// One job from start to end.
bool SpoolBytes(Spooler& spooler, std::u16string_view printer, std::u16string_view doc_name,
                std::span<const std::uint8_t> bytes);

}  // namespace ov::link
