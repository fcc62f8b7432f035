// A second process for the cross-process window tests. It registers a window
// class named by its first argument, creates a top-level window of it and
// runs a message loop:
// the messages of peer_messages.h.
// Usage: ovui_peer <class name> <atom>

#include <cstdlib>
#include <string>

#include "platform/text/text.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/peer_messages.h"

using namespace ov::ui;

namespace {

unsigned long g_atom = 0;
int g_pointer_messages = 0;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case peer::kAskAtom:
            return wParam == g_atom ? 1 : 0;
        case peer::kQuit:
            PostQuitMessage(static_cast<int>(wParam));
            return 0;
        case peer::kAskBack:
            return SendMessage(static_cast<HWND>(wParam), peer::kCallBack, lParam) + 1;
        case peer::kCountPointers:
            return g_pointer_messages;
        case peer::kPointer:
        case peer::kPeerOnlyPointer:
            ++g_pointer_messages;
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    g_atom = std::strtoul(argv[2], nullptr, 10);
    KeepMessagesInProcess({peer::kPointer, peer::kPeerOnlyPointer});
    WNDCLASS wc;
    wc.name = ov::text::FromUtf8(argv[1]);
    wc.proc = Proc;
    if (!RegisterClass(wc)) return 3;
    HWND h = CreateWindow(wc.name, u"peer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0);
    if (!h) return 4;
    return RunMessageLoop();
}
