#pragma once
// The Vantrel's language service: loads texts, dialog templates and images of
// a resource module in the active user-interface language.
//
// A UiLanguage holds one of the nine supported language ids and the name of
// the module it loads from ("vantrel" unless told otherwise). It needs no
// window system. Every window creates its own, so a change of "LangID" in the
// registry takes effect for the windows opened afterwards.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/res/language.h"
#include "platform/res/res.h"

namespace ov::shell {

class UiLanguage {
  public:
    static constexpr std::string_view kModule = "vantrel";

    // Chooses the language with the sources installed by SetLanguageSources
    // (1033 while none are installed).
    UiLanguage();
    // Chooses the language from the per-model and the global "LangID".
    UiLanguage(const res::LangIdSource& model, const res::LangIdSource& global,
               std::string_view module = kModule);
    // Uses `lang_id` when it is a supported language, else 1033.
    explicit UiLanguage(std::uint16_t lang_id, std::string_view module = kModule);

    // Language selection:
    //   1. per-model key cannot be opened: 1033;
    //   2. its "LangID" missing: the global key's "LangID"; that key or value missing: 1033;
    //   3. the low 16 bits of the value when they are a supported id, else 1033.
    static std::uint16_t SelectLanguage(const res::LangIdSource& model,
                                        const res::LangIdSource& global);

    // Installs the registry reads that the default constructor uses; the
    // application wires them once (the per-model read follows its model key).
    static void SetLanguageSources(res::LangIdSource model, res::LangIdSource global);

    std::uint16_t LangId() const { return lang_id_; }
    std::string_view Module() const { return module_; }

    // Copies string `id` of the active language (or of `lang`) with its
    // terminator into `buffer` of `capacity_bytes` bytes and returns its length
    // in characters. Returns 0, with the buffer all zero, when the string is
    // missing or empty or when text and terminator do not fit.
    int LoadString(std::uint32_t id, char16_t* buffer, std::size_t capacity_bytes,
                   std::optional<std::uint16_t> lang = std::nullopt) const;
    // The same text as a string; empty when missing.
    std::u16string LoadString(std::uint32_t id,
                              std::optional<std::uint16_t> lang = std::nullopt) const;
    // The same lookup converted to Windows-1252, with its terminator, into
    // `buffer` of `size` bytes. At most min(size - 1, 255) bytes of text are
    // allowed; returns the length, or 0 (buffer all zero) when the string is
    // missing or does not fit.
    int LoadStringAnsi(std::uint32_t id, char* buffer, std::size_t size,
                       std::optional<std::uint16_t> lang = std::nullopt) const;

    // Dialog template `id` in the active language, or nothing.
    std::optional<res::Blob> FindDialog(std::uint32_t id) const;
    // Image `id` in the active language, or nothing.
    std::optional<res::Blob> FindImage(std::uint32_t id) const;

    // The help file of the active language ("OVTB27E.CHM" for 1033, ...),
    // appended as it is to the "HELPPATH" folder value.
    std::u16string_view HelpFileName() const { return HelpFileName(lang_id_); }
    // The help file of `lang_id`; empty for an unsupported language.
    static std::u16string_view HelpFileName(std::uint16_t lang_id);

  private:
    std::uint16_t lang_id_ = res::kEnglish;
    std::string module_;
};

}  // namespace ov::shell
