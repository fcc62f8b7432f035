#pragma once
// The status manager library as the Vantrel loads it: "OVSRM.DLL" by name
// (libovsrm.so here), its twenty entries bound all or nothing. When the
// library or an entry is missing the binding stays empty and every call
// through manager() returns -1, so the callers' failure paths take over.

#include "platform/sys/library.h"
#include "tool/base/status_manager.h"

namespace ov::shell {

inline constexpr char16_t kStatusManagerLibrary[] = u"OVSRM.DLL";

class StatusManagerLibrary {
  public:
    explicit StatusManagerLibrary(sys::LibraryLoader& loader = sys::DefaultLibraryLoader());
    ~StatusManagerLibrary();
    StatusManagerLibrary(const StatusManagerLibrary&) = delete;
    StatusManagerLibrary& operator=(const StatusManagerLibrary&) = delete;

    // Loads and binds once; later calls report the first outcome.
    bool Load();
    bool loaded() const { return manager_.IsBound(); }
    const vantrel::StatusManager& manager() const { return manager_; }

  private:
    sys::LibraryLoader& loader_;
    sys::ModuleHandle module_;
    vantrel::StatusManager manager_;
    bool tried_ = false;
};

}  // namespace ov::shell
