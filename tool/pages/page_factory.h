#pragma once
// The page objects of the Vantrel by dialog id: the pages built so far, and
// the empty page of the shell for the others.

#include <memory>

#include "tool/link/exchange_types.h"
#include "tool/shell/page_host.h"

namespace ov::pages {

std::unique_ptr<shell::HostedPage> MakeVantrelPage(int dialog_id,
                                                   const link::LinkServices& services);

}  // namespace ov::pages
