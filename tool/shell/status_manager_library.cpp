#include "tool/shell/status_manager_library.h"

#include <cstring>

namespace ov::shell {

StatusManagerLibrary::StatusManagerLibrary(sys::LibraryLoader& loader) : loader_(loader) {}

StatusManagerLibrary::~StatusManagerLibrary() {
    manager_.Unbind();
    if (module_) loader_.FreeLibrary(module_);
}

bool StatusManagerLibrary::Load() {
    if (tried_) return loaded();
    tried_ = true;
    auto module = loader_.LoadLibraryW(kStatusManagerLibrary);
    if (!module) return false;
    module_ = *module;
    const bool bound = manager_.Bind([this](const char* name) -> void* {
        auto entry = loader_.GetProcAddress(module_, name);
        if (!entry) return nullptr;
        // An entry point handed on as the lookup's data pointer; copying the
        // bytes avoids a cast between function and object pointers.
        void* symbol = nullptr;
        static_assert(sizeof symbol == sizeof(sys::FarProc));
        sys::FarProc fn = *entry;
        std::memcpy(&symbol, &fn, sizeof symbol);
        return symbol;
    });
    if (!bound) {
        loader_.FreeLibrary(module_);
        module_ = {};
    }
    return bound;
}

}  // namespace ov::shell
