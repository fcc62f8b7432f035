/*
 * Keeps one Vantrel per printer and lets a second start reach the first. InstanceLock holds a
 * named mutex, and finding that mutex already present means another instance exists.
 * FindRunningInstance walks the top-level windows of the Vantrel class and asks each one, with the
 * printer name sent as a global atom, whether it serves that printer. The first window that
 * answers yes either receives the command line as another atom or is brought to the front. On the
 * receiving side, AnswerQueryPrinter and ReadForwardedLine read those atoms. Each atom lives only
 * for its SendMessage call, so the receiver must read it while handling the message.
 */
#include "tool/shell/instance.h"

#include "platform/text/text.h"
#include "tool/base/messages.h"

namespace ov::shell {

namespace {

// Adds an atom for the call and deletes it afterwards.
class ScopedAtom {
  public:
    ScopedAtom(sync::GlobalAtoms& atoms, std::u16string_view name)
        : atoms_(atoms), atom_(atoms.GlobalAddAtomW(name)) {}
    ~ScopedAtom() {
        if (atom_) atoms_.GlobalDeleteAtom(atom_);
    }
    ScopedAtom(const ScopedAtom&) = delete;
    ScopedAtom& operator=(const ScopedAtom&) = delete;
    sync::Atom get() const { return atom_; }

  private:
    sync::GlobalAtoms& atoms_;
    sync::Atom atom_;
};

std::u16string AtomText(sync::GlobalAtoms& atoms, ui::WPARAM atom, std::size_t max_chars) {
    // Zero, or any value beyond 16 bits, is not an atom, so these give empty text.
    if (atom == 0 || atom > 0xFFFF) return {};
    std::u16string text = atoms.GlobalGetAtomNameW(static_cast<sync::Atom>(atom));
    if (text.size() > max_chars) text.resize(max_chars);
    return text;
}

}  // namespace

std::u16string InstanceMutexName(std::u16string_view printer) {
    std::u16string name(kInstanceMutexPrefix);
    name += printer;
    return name;
}

bool InstanceLock::Acquire(std::u16string_view printer) {
    // Releasing first means a repeated Acquire drops the old mutex even when the new one cannot be
    // had.
    Release();
    bool exists = false;
    sync::NamedMutex m = sync::NamedMutex::Create(InstanceMutexName(printer), &exists);
    // An existing mutex means another instance created it first; the new handle m is dropped on
    // return, and no lock is held.
    if (!m || exists) return false;
    mutex_ = std::move(m);
    return true;
}

void InstanceLock::Release() {
    // The mutex is created without ownership and never taken: dropping the
    // handle is all there is to release.
    mutex_.Close();
}

bool RegisterVantrelWindowClass(ui::ImagePtr icon) {
    // A class that is already registered counts as success, so repeated calls are harmless.
    if (ui::GetClassInfo(kVantrelWindowClass, nullptr)) return true;
    ui::WNDCLASS wc;
    // The new class copies the dialog class's attributes and changes only its name and, when
    // given, its icon.
    if (!ui::GetClassInfo(ui::kDialogClass, &wc)) return false;
    wc.name = std::u16string(kVantrelWindowClass);
    if (icon) wc.icon = std::move(icon);
    // A failed registration still counts as success when the class exists afterwards.
    return ui::RegisterClass(wc) != 0 || ui::GetClassInfo(kVantrelWindowClass, nullptr);
}

bool FindRunningInstance(sync::GlobalAtoms& atoms, std::u16string_view printer,
                         InstanceAction action, std::u16string_view command_line) {
    bool found = false;
    ui::EnumWindows(
        [&](ui::HWND hwnd, ui::LPARAM) {
            // Matches on the prefix of the class name, read up to kQueryNameChars characters.
            if (!ui::GetClassName(hwnd, kQueryNameChars).starts_with(kVantrelWindowClass))
                return true;
            ui::LRESULT mine = 0;
            {
                ScopedAtom name(atoms, printer);
                // Returning false ends the enumeration.
                if (!name.get()) return false;  // the name cannot travel: nobody can answer
                mine = ui::SendMessage(hwnd, vantrel::VLM_QUERY_PRINTER, name.get(), 0);
            }
            // A zero reply means this window serves another printer, so the search goes on.
            if (!mine) return true;
            found = true;
            if (action == InstanceAction::kForwardCommandLine) {
                ScopedAtom line(atoms, command_line);
                if (line.get())
                    ui::SendMessage(hwnd, vantrel::VLM_FORWARD_COMMAND_LINE, line.get(), 0);
            } else {
                const ui::HWND popup = ui::GetLastActivePopup(hwnd);
                // The last active popup is preferred, so an open dialog comes forward rather than
                // the window behind it.
                ui::SetForegroundWindow(popup ? popup : hwnd);
            }
            return false;
        },
        static_cast<ui::LPARAM>(action));
    return found;
}

ui::LRESULT AnswerQueryPrinter(sync::GlobalAtoms& atoms, ui::WPARAM atom,
                               std::u16string_view served) {
    const std::u16string name = AtomText(atoms, atom, kQueryNameChars);
    // The comparison ignores case, and an empty or unreadable atom answers 0.
    return !name.empty() && text::EqualsIgnoreCase(name, served) ? 1 : 0;
}

std::u16string ReadForwardedLine(sync::GlobalAtoms& atoms, ui::WPARAM atom) {
    return AtomText(atoms, atom, kForwardedLineChars);
}

}  // namespace ov::shell
