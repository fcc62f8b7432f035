#pragma once
// One Vantrel per printer, across the user's processes.
//
// A running Vantrel holds the mutex "OVVANTREL::<printer>" and shows its
// main window with the window class "OVVantrelWndClass". A second start for
// the same printer finds the mutex taken, looks for the window that answers
// VLM_QUERY_PRINTER for the printer, brings it to the front or (in model
// mode) forwards its command line with VLM_FORWARD_COMMAND_LINE, and ends.
// Names and command lines travel as global atoms, which the sender deletes
// when the call returns.

#include <string>
#include <string_view>

#include "platform/sync/atoms.h"
#include "platform/sync/named_mutex.h"
#include "platform/ui/window.h"
#include "tool/base/messages.h"

namespace ov::shell {

inline constexpr std::u16string_view kVantrelWindowClass = u"OVVantrelWndClass";
inline constexpr std::u16string_view kInstanceMutexPrefix = u"OVVANTREL::";
// Longest atom text a receiver reads: a printer name, a command line.
inline constexpr std::size_t kQueryNameChars = 260;
inline constexpr std::size_t kForwardedLineChars = 256;

// What the enumeration does with the running instance once found.
enum class InstanceAction : ui::LPARAM {
    kBringToFront = 0,
    kForwardCommandLine = vantrel::VLM_FORWARD_COMMAND_LINE,
};

std::u16string InstanceMutexName(std::u16string_view printer);

// The per-printer mutex of this process.
class InstanceLock {
  public:
    // Creates the mutex for `printer` (releasing one held before). False when
    // another handle of that name exists (another Vantrel serves the
    // printer, or the mutex cannot be had); nothing is held then.
    bool Acquire(std::u16string_view printer);
    void Release();
    bool held() const { return static_cast<bool>(mutex_); }

  private:
    sync::NamedMutex mutex_;
};

// Registers "OVVantrelWndClass" as a copy of the dialog class with the given
// icon, unless it is registered already. False when it cannot be had.
bool RegisterVantrelWindowClass(ui::ImagePtr icon);

// Looks at the top-level windows of the class for the one that serves
// `printer` and acts on it. True when one was found.
bool FindRunningInstance(sync::GlobalAtoms& atoms, std::u16string_view printer,
                         InstanceAction action, std::u16string_view command_line);

// The receiving side of VLM_QUERY_PRINTER: 1 when the atom's text equals
// `served` ignoring case, else 0.
ui::LRESULT AnswerQueryPrinter(sync::GlobalAtoms& atoms, ui::WPARAM atom,
                               std::u16string_view served);
// The text of a forwarded command line (at most kForwardedLineChars).
std::u16string ReadForwardedLine(sync::GlobalAtoms& atoms, ui::WPARAM atom);

}  // namespace ov::shell
