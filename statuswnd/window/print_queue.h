#pragma once
// View Print Queue: the jobs of the printer's queue in the desktop's
// print-queue viewer where one is installed, otherwise the print server's own
// page for the queue in the browser. Programs are started from argument
// vectors, never through a shell.

#include <string>
#include <string_view>

#include "platform/sys/browser.h"
#include "platform/sys/process.h"

namespace ov::sw {

enum class QueueViewer { kDesktopViewer, kPrintServerPage, kNone };

// The print server's page of `queue`: the name is percent-encoded (UTF-8), so
// that it is one path segment whatever it holds.
std::u16string PrintServerQueueUrl(std::u16string_view queue);

// Starts the first viewer that starts and says which; kNone when neither
// could be started (the caller tells the user).
QueueViewer ShowPrintQueue(sys::ProcessLauncher& launcher, const sys::Environment& env,
                           std::u16string_view queue);

}  // namespace ov::sw
