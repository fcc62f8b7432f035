#pragma once
// The client side of the control socket: one command, one answer.
//
// Protocol: the client sends one line "PRINTER WORD WORD...\n" (PRINTER "-"
// for the commands of the whole process) and reads until the simulator closes
// the connection. The answer is "OK\n" followed by the command's text, or
// "ERR reason\n".

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace ov::printersim {

struct CtlReply {
    bool connected = false;  // the simulator answered
    bool ok = false;
    std::string text;  // the command's text, or the reason
};

// `socket_or_dir` is the control socket or the folder that holds it.
CtlReply SendControl(const std::filesystem::path& socket_or_dir, std::string_view printer,
                     std::span<const std::string> words, std::uint32_t timeout_ms = 10000);

}  // namespace ov::printersim
