/*
 * Maps printer status record bytes to what the toner and paper panels show. CartridgeStateFor
 * turns one ErrSupplies code into a text, an icon and a low flag. TonerPanelFor applies it to each
 * cartridge's byte and ORs the low flags. TonerBarBitmap picks one of eleven consecutive bar ids
 * by level. PaperStateFor scans the bin entries for one tray.
 */
#include "statuswnd/panels.h"

#include "resources/statuswnd_ids.h"

namespace ov::sw {
namespace {

namespace ids = res::statuswnd;

constexpr std::uint8_t kMaxLevel = 100;
constexpr std::uint8_t kPaperLowMax = 25;
// paper_level sentinels above the 0..100 range: 254 counts as OK and 253 means an open tray.
constexpr std::uint8_t kPaperUnmeasured = 254;
constexpr std::uint8_t kTrayOpen = 253;

// The first of the eleven bar pictures of each cartridge (full).
int FirstBar(Cartridge c) {
    switch (c) {
        case Cartridge::kBlack:
            return ids::img::kBlackBarFull;
        case Cartridge::kCyan:
            return ids::img::kCyanBarFull;
        case Cartridge::kMagenta:
            return ids::img::kMagentaBarFull;
        case Cartridge::kYellow:
            // Yellow leaves the switch and takes the return below, so every path returns an id.
            break;
    }
    return ids::img::kYellowBarFull;
}

}  // namespace

CartridgeState CartridgeStateFor(std::uint8_t supply_code) {
    switch (supply_code) {
        case 0:
            return {{ids::str::kStateOk, ids::img::kSmallOkIcon}, false};
        case 1:
        case 7:
        case 8:
        case 18:
            return {{ids::str::kStateCheckCartridge, ids::img::kSmallErrorIcon}, false};
        case 2:
        case 9:
        case 10:
        case 17:
            return {{ids::str::kStateReplace, ids::img::kSmallErrorIcon}, true};
        case 3:
            return {{ids::str::kStateLow, ids::img::kSmallWarningIcon}, true};
        case 6:
            return {{ids::str::kStateNotSupported, ids::img::kSmallUnknownIcon}, false};
        default:
            return {{ids::str::kUnknown, ids::img::kSmallUnknownIcon}, false};
    }
}

TonerPanel TonerPanelFor(status::Bytes err_supplies) {
    TonerPanel panel;
    for (Cartridge c : kCartridges) {
        const auto byte = static_cast<std::size_t>(c);
        // The cartridge's enum value is both its byte offset in ErrSupplies and its index in the
        // panel.
        const CartridgeState state = CartridgeStateFor(status::ReadU8(err_supplies, byte));
        panel.cartridges[byte] = state.shown;
        // One low cartridge is enough to set the flag.
        panel.consumable_low = panel.consumable_low || state.low;
    }
    return panel;
}

int TonerBarBitmap(Cartridge cartridge, std::uint8_t level) {
    if (level > kMaxLevel) return ids::img::kUnknownBar;
    // 91-100 is the first picture, 81-90 the second, ..., 1-10 the tenth, 0 the eleventh.
    const int step = level == 0 ? 10 : (kMaxLevel - level) / 10;
    return FirstBar(cartridge) + step;
}

PanelState PaperStateFor(status::Bytes bin_config, std::uint16_t tray_id) {
    for (const status::BinEntry& e : status::BinConfig(bin_config)) {
        if (e.tray_id != tray_id) continue;
        if (e.installed == 0) return {ids::str::kStateNone, 0};
        const std::uint8_t level = e.paper_level;
        if (level == 0)
            return {tray_id == kSsf ? ids::str::kStateNoPaper : ids::str::kStateAddPaper, 0};
        if (level <= kPaperLowMax) return {ids::str::kStatePaperLow, ids::img::kSmallWarningIcon};
        if (level == kTrayOpen) return {ids::str::kStateTrayOpen, ids::img::kSmallWarningIcon};
        // Levels 26..100 and 254 are OK; 101..252 and 255 fall through to unknown.
        if (level <= kMaxLevel || level == kPaperUnmeasured)
            return {ids::str::kStateOk, ids::img::kSmallOkIcon};
        return {ids::str::kUnknown, ids::img::kSmallUnknownIcon};
    }
    // A tray with no entry in the record.
    return {ids::str::kStateNone, 0};
}

}  // namespace ov::sw
