/*
 * Builds the per-user registry paths for a printer and reads and writes its window position and
 * reminder state through the injected registry. Each read and write opens the key again by its
 * path, so no handle is kept between calls. Move chains the reader, the deletes and the writers to
 * carry a renamed printer's values over to its new key.
 */
#include "statuswnd/window/settings.h"

#include <algorithm>

namespace ov::sw {

std::u16string PrinterKeyPath(std::u16string_view printer) {
    std::u16string name(printer);
    // Replacing backslashes keeps the whole printer name a single subkey below the user key.
    std::replace(name.begin(), name.end(), u'\\', u',');
    std::u16string path(kVigilorUserKey);
    path += u'\\';
    path += name;
    return path;
}

std::u16string PrinterSettingsKeyPath(std::u16string_view printer) {
    return PrinterKeyPath(printer) + u"\\PSW";
}

ui::POINT PrinterSettings::ReadPosition(std::u16string_view printer) {
    reg::UniqueKey key;
    if (reg::CreateKey(registry_, reg::HKEY_CURRENT_USER, PrinterSettingsKeyPath(printer), &key) !=
        reg::ERROR_SUCCESS)
        return kNoPosition;
    reg::DWORD x = 0, y = 0;
    // The || short-circuits: PSWPosY is queried only after PSWPosX was read.
    if (reg::QueryDword(registry_, key.get(), kPositionX, &x) != reg::ERROR_SUCCESS ||
        reg::QueryDword(registry_, key.get(), kPositionY, &y) != reg::ERROR_SUCCESS)
        return kNoPosition;
    // The stored DWORDs are taken back as signed, so a coordinate of -8 written as 0xFFFFFFF8 is
    // read as -8 again.
    return ui::POINT{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

bool PrinterSettings::WritePosition(std::u16string_view printer, ui::POINT position) {
    reg::UniqueKey key;
    if (reg::CreateKey(registry_, reg::HKEY_CURRENT_USER, PrinterSettingsKeyPath(printer), &key) !=
        reg::ERROR_SUCCESS)
        return false;
    // X is written first; when it fails Y is not attempted, and when Y fails the new X stays
    // written.
    return reg::SetDword(registry_, key.get(), kPositionX, static_cast<reg::DWORD>(position.x)) ==
               reg::ERROR_SUCCESS &&
           reg::SetDword(registry_, key.get(), kPositionY, static_cast<reg::DWORD>(position.y)) ==
               reg::ERROR_SUCCESS;
}

std::optional<std::uint32_t> PrinterSettings::ReadReminder(std::u16string_view printer) {
    reg::DWORD value = 0;
    if (reg::ReadDword(registry_, reg::HKEY_CURRENT_USER, PrinterSettingsKeyPath(printer),
                       kReminderState, &value) != reg::ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool PrinterSettings::WriteReminder(std::u16string_view printer, std::uint32_t state) {
    return reg::WriteDword(registry_, reg::HKEY_CURRENT_USER, PrinterSettingsKeyPath(printer),
                           kReminderState, state) == reg::ERROR_SUCCESS;
}

void PrinterSettings::Move(std::u16string_view old_printer, std::u16string_view new_printer,
                           ui::POINT position) {
    // The reminder is read before the deletes, since deleting the PSW key removes the value with
    // it.
    const std::optional<std::uint32_t> reminder = ReadReminder(old_printer);
    if (registry_.RegDeleteKeyW(reg::HKEY_CURRENT_USER, PrinterSettingsKeyPath(old_printer)) ==
        reg::ERROR_SUCCESS)
        registry_.RegDeleteKeyW(reg::HKEY_CURRENT_USER, PrinterKeyPath(old_printer));
    // Results of both writes are dropped; Move reports nothing.
    WritePosition(new_printer, position);
    if (reminder) WriteReminder(new_printer, *reminder);
}

}  // namespace ov::sw
