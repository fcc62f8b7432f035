// libFuzzer entry: the dialog template parser on arbitrary bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ui/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result =
        ov::ui::ParseDialogTemplate(std::string_view(reinterpret_cast<const char*>(data), size));
    if (result.dialog) {
        // Whatever parses stays within the documented limits.
        if (result.dialog->controls.size() > 1024) __builtin_trap();
    }
    return 0;
}
