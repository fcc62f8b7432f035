#pragma once
// Global atoms (GlobalAddAtomW, GlobalFindAtomW, GlobalGetAtomNameW,
// GlobalDeleteAtom): small numbers that stand for names, readable by every
// process of the user. Ids run from 0xC000 to 0xFFFF; names hold 1 to 255
// UTF-16 units and are compared ignoring case; each atom is reference
// counted and goes with its last reference. References of processes that have
// ended are dropped, so atoms that a process never deleted do not pile up.

#include <memory>
#include <string>
#include <string_view>

#include "platform/sync/atom_table.h"

namespace ov::sync {

class GlobalAtoms {
  public:
    virtual ~GlobalAtoms() = default;

    // Adds a reference to the atom of `name`, making it when needed. 0 when
    // the name is empty or too long, every id is taken, or the table cannot
    // be written.
    virtual Atom GlobalAddAtomW(std::u16string_view name) = 0;
    // The atom of `name`, or 0.
    virtual Atom GlobalFindAtomW(std::u16string_view name) = 0;
    // The atom's name as it was first added; empty when there is no such atom.
    virtual std::u16string GlobalGetAtomNameW(Atom atom) = 0;
    // Drops one reference. True on success (the system call returns 0 then);
    // false when there is no such atom or the table cannot be written.
    virtual bool GlobalDeleteAtom(Atom atom) = 0;
};

// The user's atoms, shared with other processes: a table file in
// ov::paths::RuntimeDir() (looked up on every call), changed under a file
// lock and replaced as a whole, so readers never see a half-written table. A
// table file that cannot be read is taken as empty; atoms are transient.
GlobalAtoms& SystemAtoms();

// Atoms private to one object, for tests of code that uses atoms.
std::unique_ptr<GlobalAtoms> MakeMemoryAtoms();

}  // namespace ov::sync
