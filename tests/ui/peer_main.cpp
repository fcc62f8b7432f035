// A second process for the cross-process window tests. It registers a window
// class named by its first argument, creates a top-level window of it and
// runs a message loop:
//   VLM_QUERY_PRINTER(atom)       -> 1 when atom equals the second argument
//   VLM_FORWARD_COMMAND_LINE(code) -> ends the loop with that exit code
//   WM_USER + 50 (hwnd, n)        -> sends WM_USER + 51 (n) back to hwnd and
//                                    returns its answer + 1
//   WM_USER + 52                  -> the number of VLM_PJL_REPLY received
// Usage: ovui_peer <class name> <atom>

#include <cstdlib>
#include <string>

#include "platform/text/text.h"
#include "platform/ui/window.h"

using namespace ov::ui;

namespace {

unsigned long g_atom = 0;
int g_pjl_replies = 0;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case VLM_QUERY_PRINTER:
            return wParam == g_atom ? 1 : 0;
        case VLM_FORWARD_COMMAND_LINE:
            PostQuitMessage(static_cast<int>(wParam));
            return 0;
        case WM_USER + 50:
            return SendMessage(static_cast<HWND>(wParam), WM_USER + 51, lParam) + 1;
        case WM_USER + 52:
            return g_pjl_replies;
        case VLM_PJL_REPLY:
            ++g_pjl_replies;
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    g_atom = std::strtoul(argv[2], nullptr, 10);
    WNDCLASS wc;
    wc.name = ov::text::FromUtf8(argv[1]);
    wc.proc = Proc;
    if (!RegisterClass(wc)) return 3;
    HWND h = CreateWindow(wc.name, u"peer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0);
    if (!h) return 4;
    return RunMessageLoop();
}
