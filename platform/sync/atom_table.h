#pragma once
// The table behind the global atoms: 16-bit ids from 0xC000 to 0xFFFF for
// names of 1 to 255 UTF-16 units, compared ignoring case. Each atom counts its
// references per process, so that references of processes that have ended
// can be dropped and the table never fills up with leftovers.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/text.h"

namespace ov::sync {

using Atom = std::uint16_t;
inline constexpr Atom kFirstAtom = 0xC000;
inline constexpr Atom kLastAtom = 0xFFFF;
inline constexpr std::size_t kMaxAtomName = 255;

// A process as the table knows it: its id and its start time, which tells it
// from a later process that reuses the id.
struct ProcessKey {
    std::int32_t pid = 0;
    std::uint64_t start = 0;
    auto operator<=>(const ProcessKey&) const = default;
};

// The calling process.
ProcessKey CurrentProcess();
// False once the process has ended (a zombie counts as ended, and so does a
// process that reuses the id).
bool ProcessAlive(const ProcessKey& process);

class AtomTable {
  public:
    static bool ValidName(std::u16string_view name) {
        return !name.empty() && name.size() <= kMaxAtomName;
    }

    // Adds a reference of `by` to the atom of `name` (ignoring case), making
    // the atom when there is none; the atom keeps the spelling it was made
    // with. Returns 0 for an invalid name, when every id is taken, or when the
    // reference count would overflow. New ids are handed out in turn rather
    // than lowest first, so an id just deleted is not soon seen again.
    Atom Add(std::u16string_view name, const ProcessKey& by);
    // The atom of `name` (ignoring case), or 0.
    Atom Find(std::u16string_view name) const;
    // The atom's name, or an empty text when there is no such atom.
    std::u16string Name(Atom atom) const;
    // Drops one reference: one of `by`'s own when it has any, else one of
    // another process (the count is the atom's, as with the system's atoms).
    // The atom goes with its last reference. False when there is no such atom.
    bool Delete(Atom atom, const ProcessKey& by);
    // Drops every reference of processes for which `alive` is false, and the
    // atoms left without one. `alive` is asked once per process. Returns
    // whether anything changed.
    bool DropEndedProcesses(const std::function<bool(const ProcessKey&)>& alive);

    std::size_t size() const { return entries_.size(); }

    // A text form, and its strict reader: anything malformed or inconsistent
    // gives nothing, never a partly read table.
    std::string Serialize() const;
    static std::optional<AtomTable> Parse(std::string_view text);

  private:
    struct Entry {
        std::u16string name;
        std::vector<std::pair<ProcessKey, std::uint32_t>> refs;  // counts are never 0
    };
    struct FoldedLess {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const {
            return text::CompareIgnoreCase(a, b) < 0;
        }
    };
    bool Insert(Atom atom, Entry entry);

    std::map<Atom, Entry> entries_;
    std::map<std::u16string, Atom, FoldedLess> by_name_;
    Atom next_ = kFirstAtom;
};

}  // namespace ov::sync
