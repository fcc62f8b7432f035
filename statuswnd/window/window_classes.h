#pragma once
// The four window classes of a status window, registered per printer model:
// each class name is its prefix followed by the driver name, so windows of
// different models never share a class. The library removes the classes it
// registered when it is unloaded, since their procedures live in it.

#include <string>
#include <string_view>

#include "statuswnd/window/context.h"

namespace ov::sw {

inline constexpr std::u16string_view kMainClassPrefix = u"PSWWndClass ";
inline constexpr std::u16string_view kPictureClassPrefix = u"StsBmpWnd";
inline constexpr std::u16string_view kLogoClassPrefix = u"LogoBmpWnd";
inline constexpr std::u16string_view kLinkClassPrefix = u"LinkBtnWnd";

std::u16string ClassName(std::u16string_view prefix, std::u16string_view suffix);

// Registers the classes with `ctx.class_suffix`; an earlier registration of
// the same name is removed first (which fails while windows of it exist: the
// class then stays as it is). False when the main window's class is missing
// afterwards.
bool RegisterWindowClasses(const StatusWindowContext& ctx);

}  // namespace ov::sw
