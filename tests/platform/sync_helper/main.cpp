// Commands (names are UTF-8, to the end of the line):
//   mutex <name>    create the named mutex and try to take it once;
//                   answers "<already-exists 0|1> <taken|busy|abandoned|failed>"
//   release <name>  release it once; answers 1 or 0
//   close <name>    drop the handle; answers "ok"
//   add <name>      GlobalAddAtomW; answers the atom in decimal
//   find <name>     GlobalFindAtomW; answers the atom in decimal
//   name <atom>     GlobalGetAtomNameW; answers ">" and the name
//   delete <atom>   GlobalDeleteAtom; answers 1 or 0
// The process ends at the end of its input, keeping whatever it holds until then.

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "platform/sync/atoms.h"
#include "platform/sync/named_mutex.h"
#include "platform/text/text.h"

namespace {

const char* Describe(ov::sync::WaitResult r) {
    switch (r) {
        case ov::sync::WaitResult::kSignaled:
            return "taken";
        case ov::sync::WaitResult::kAbandoned:
            return "abandoned";
        case ov::sync::WaitResult::kTimedOut:
            return "busy";
        case ov::sync::WaitResult::kFailed:
            break;
    }
    return "failed";
}

}  // namespace

int main() {
    using namespace ov::sync;
    std::map<std::string, NamedMutex> mutexes;
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
        const std::u16string name = ov::text::FromUtf8(arg);
        std::string answer;
        if (command == "mutex") {
            bool exists = false;
            mutexes[arg] = NamedMutex::Create(name, &exists);
            answer = std::string(exists ? "1 " : "0 ") + Describe(mutexes[arg].Take(0));
        } else if (command == "release") {
            answer = mutexes[arg].Release() ? "1" : "0";
        } else if (command == "close") {
            mutexes.erase(arg);
            answer = "ok";
        } else if (command == "add") {
            answer = std::to_string(SystemAtoms().GlobalAddAtomW(name));
        } else if (command == "find") {
            answer = std::to_string(SystemAtoms().GlobalFindAtomW(name));
        } else if (command == "name") {
            const auto atom = static_cast<Atom>(ov::text::ToLong(name));
            answer = ">" + ov::text::ToUtf8(SystemAtoms().GlobalGetAtomNameW(atom));
        } else if (command == "delete") {
            const auto atom = static_cast<Atom>(ov::text::ToLong(name));
            answer = SystemAtoms().GlobalDeleteAtom(atom) ? "1" : "0";
        } else {
            answer = "?";
        }
        std::cout << answer << std::endl;
    }
    return 0;
}
