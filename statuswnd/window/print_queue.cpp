/*
 * Opens a view of a printer's job queue. ShowPrintQueue first tries to start the desktop queue
 * viewer with the queue name. If that process cannot be started, it opens the print server's page
 * for the queue in a browser, at an address PrintServerQueueUrl builds. The result tells which of
 * the two opened.
 */
#include "statuswnd/window/print_queue.h"

#include <vector>

#include "platform/text/text.h"

namespace ov::sw {
namespace {

constexpr char16_t kQueueViewer[] = u"system-config-printer";
constexpr char16_t kShowJobs[] = u"--show-jobs";
constexpr char16_t kPrintServerPrinters[] = u"http://localhost:631/printers/";

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::u16string PrintServerQueueUrl(std::u16string_view queue) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string url = kPrintServerPrinters;
    // Works byte by byte on the UTF-8 form. Each byte outside letters, digits and -._~ becomes %
    // plus two upper-case hex digits, so a space becomes %20.
    for (unsigned char c : text::ToUtf8(queue)) {
        if (Unreserved(c)) {
            url.push_back(c);
        } else {
            url.push_back(u'%');
            url.push_back(static_cast<char16_t>(kHex[c >> 4]));
            url.push_back(static_cast<char16_t>(kHex[c & 0xF]));
        }
    }
    return url;
}

QueueViewer ShowPrintQueue(sys::ProcessLauncher& launcher, const sys::Environment& env,
                           std::u16string_view queue) {
    // An empty queue name starts nothing and returns kNone.
    if (queue.empty()) return QueueViewer::kNone;
    const std::vector<std::u16string> argv = {kQueueViewer, kShowJobs, std::u16string(queue)};
    if (launcher.CreateProcessW(argv)) return QueueViewer::kDesktopViewer;
    if (sys::StartBrowser(launcher, env, PrintServerQueueUrl(queue)))
        return QueueViewer::kPrintServerPage;
    return QueueViewer::kNone;
}

}  // namespace ov::sw
