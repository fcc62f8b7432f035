/*
 * Composes the status tab's printer picture as an ordered list of bitmap draws. PictureConfigFor
 * packs the installed trays, feeders and options into bit patterns and reduces each one to a small
 * index. DrawingConfig replaces any configuration it cannot draw with the full one. ComposePicture
 * begins with the background and the printer body, then chooses highlight rows by status index.
 * Covers and jams are matched by bits, consumables by PartSelector's result and paper statuses by
 * tray id. Every other status uses its status table row's own overlays.
 */
#include "statuswnd/picture.h"

#include <initializer_list>
#include <span>

#include "statuswnd/status_table.h"

namespace ov::sw {
namespace {

// The bitmaps of the picture itself.
constexpr int kBackground = 10200;
constexpr int kPrinter = 10001;
constexpr int kSecondTray = 10002;

// The key of the rows drawn when the value does not name one row.
constexpr std::uint32_t kUnknownKey = 0x80000000;

// A highlight: drawn for every configuration, or only for those with Tray 2.
struct Overlay {
    // Unused trailing array entries are zero-initialized, so bitmap 0 ends the row.
    int bitmap = 0;  // 0: no more overlays in the row
    int x = 0;
    int y = 0;
    bool tray2_only = false;
};
struct OverlayRow {
    std::uint32_t key;
    Overlay overlays[3];
};
// Given as the fourth initializer, it sets tray2_only.
constexpr bool kTray2 = true;

// Open covers, by ErrCoverOpen bits.
constexpr OverlayRow kCoverRows[] = {
    {0x1, {{10221, 59, 16}, {10204, 153, 66}}},
    {0x2, {{10222, 140, 44}, {10205, 145, 28}}},
    {kUnknownKey, {{10221, 59, 16}, {10222, 132, 35}, {10204, 156, 68}}},
};

// Paper jams, by ErrPaperJam bits.
constexpr OverlayRow kJamRows[] = {
    {0x60000050, {{10254, 102, 94}}},
    {0x2, {{10225, 89, 86}, {10256, 98, 53}}},
    {0x4, {{10226, 78, 99, kTray2}, {10256, 99, 70, kTray2}}},
    {0x73E08, {{10221, 59, 16}, {10227, 59, 16}, {10255, 120, 5}}},
    {0x8020, {{10226, 78, 99, kTray2}, {10225, 89, 86}, {10256, 98, 53}}},
    {0x4101, {{10221, 59, 16}, {10228, 85, 51}, {10255, 125, 30}}},
    {kUnknownKey, {{10255, 134, 24}}},
};

// Consumables, by part selector: A for status 10, B for 12, C for the others.
constexpr OverlayRow kConsumablesA[] = {
    {1, {{10231, 176, 58}, {10201, 147, 68}}},
    {2, {{10233, 176, 58}, {10201, 147, 68}}},
    {3, {{10301, 131, 44}}},
    {4, {{10232, 176, 58}, {10201, 147, 68}}},
    {8, {{10234, 176, 8}, {10201, 147, 68}}},
};
constexpr OverlayRow kConsumablesB[] = {
    {2, {{10233, 176, 58}, {10203, 143, 64}}},
    {8, {{10234, 176, 8}, {10203, 143, 64}}},
};
constexpr OverlayRow kConsumablesC[] = {
    {1, {{10231, 176, 58}, {10203, 143, 64}}},
    {2, {{10233, 176, 58}, {10203, 143, 64}}},
    {3, {{10301, 131, 44}}},
    {4, {{10232, 176, 58}, {10203, 143, 64}}},
    {8, {{10234, 176, 8}, {10203, 143, 64}}},
};

// Paper requests (17, 18) and no paper (24), by tray id.
constexpr OverlayRow kPaperRequestRows[] = {
    {2, {{10226, 78, 99, kTray2}, {10252, 165, 64, kTray2}, {10203, 145, 80, kTray2}}},
    {1, {{10225, 89, 86}, {10252, 165, 51}, {10203, 145, 67}}},
    {2001, {{10251, 105, 93}, {10203, 154, 85}}},
    {kUnknownKey, {{10252, 165, 64}, {10203, 145, 80}}},
};
constexpr OverlayRow kNoPaperRows[] = {
    {2, {{10226, 78, 99, kTray2}, {10252, 149, 71, kTray2}, {10202, 129, 90, kTray2}}},
    {1, {{10225, 89, 86}, {10252, 149, 60}, {10202, 129, 78}}},
    {2001, {{10253, 116, 96}}},
    {kUnknownKey, {{10251, 144, 62}, {10202, 119, 73}}},
};

// Position of `bits` in `list`; 0 when it is not there.
int PositionIn(std::uint32_t bits, std::initializer_list<std::uint32_t> list) {
    // A value missing from the list gets 0, the same as the list's first entry; e.g. trays 0x111
    // map to 0 like no trays.
    int i = 0;
    for (std::uint32_t v : list) {
        if (v == bits) return i;
        ++i;
    }
    return 0;
}

void DrawRow(const OverlayRow& row, const PictureConfig& config, std::vector<PictureDraw>& out) {
    for (const Overlay& o : row.overlays)
        if (o.bitmap != 0 && (!o.tray2_only || config.tray_layout == 2))
            out.push_back({o.bitmap, o.x, o.y});
}

// Rows whose key equals `key`.
void DrawRowsEqual(std::span<const OverlayRow> rows, std::uint32_t key, const PictureConfig& config,
                   std::vector<PictureDraw>& out) {
    for (const OverlayRow& row : rows)
        if (row.key == key) DrawRow(row, config, out);
}

// Rows whose key shares a bit with the value; a value that no single row
// claims is unknown.
void DrawRowsSharing(std::span<const OverlayRow> rows, std::uint32_t value, bool read,
                     const PictureConfig& config, std::vector<PictureDraw>& out) {
    // An unread value, 0 or all ones is drawn as unknown.
    if (!read || value == 0 || value == 0xFFFFFFFF) value = kUnknownKey;
    int sharing = 0;
    for (const OverlayRow& row : rows)
        sharing += (row.key & value) != 0 ? 1 : 0;
    // Exactly one row must share a bit with the value. E.g. jam 0x2 draws row 0x2, while 0x6
    // touches rows 0x2 and 0x4 and draws only the unknown row. Only the unknown key has bit 31
    // set.
    if (sharing != 1) value = kUnknownKey;
    for (const OverlayRow& row : rows)
        if ((row.key & value) != 0) DrawRow(row, config, out);
}

// A status row's own overlays, for the configurations each names.
void DrawOwnOverlays(int status_index, const PictureConfig& config, std::vector<PictureDraw>& out) {
    // An index outside the table draws nothing.
    if (status_index < 0 || status_index >= kStatusRowCount) return;
    const StatusRow& row = kStatusTable[status_index];
    if (!row.overlays) return;
    for (std::uint16_t i = 0; i < row.overlay_count; ++i) {
        const PictureOverlay& o = row.overlays[i];
        // configs holds byte triples (layout, feeder, option), and an all-zero triple ends the
        // list. The feeder byte is compared with 1, which every DrawingConfig result has.
        for (std::size_t k = 0; k + 2 < sizeof o.configs; k += 3) {
            const std::uint8_t* t = &o.configs[k];
            if (t[0] == 0 && t[1] == 0 && t[2] == 0) break;
            // The first matching triple draws the overlay once.
            if (t[0] == config.tray_layout && t[1] == 1 && t[2] == config.option) {
                out.push_back({o.bitmap, o.x, o.y});
                break;
            }
        }
    }
}

// The supply or periodic code each consumables status looks for. The -1 of other statuses equals
// no byte.
int FunctionCode(int status_index) {
    switch (status_index) {
        case 10:
            return 1;
        case 11:
            return 7;
        case 12:
            return 5;
        case 15:
            return 2;
        case 16:
            return 9;
        case 32:
            return 3;
        case 33:
            return 10;
        default:
            return -1;
    }
}

}  // namespace

PictureConfig PictureConfigFor(status::Bytes bin_config, status::Bytes opt_config) {
    if (bin_config.size() < 4 || opt_config.size() < 4) return {};
    std::uint32_t trays = 0;
    std::uint32_t feeders = 0;
    for (const status::BinEntry& e : status::BinConfig(bin_config)) {
        // Installed state 2 is counted as 1.
        const std::uint32_t state = e.installed == 2 ? 1 : e.installed;
        switch (e.tray_id) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
                // Trays 1..5 each own a nibble, so Tray 1 alone gives 0x1 and Trays 1 and 2 give
                // 0x11, which PositionIn turns into 1 and 2.
                trays += state << (4 * (e.tray_id - 1));
                break;
            case 1001:
                // 1001 takes the second nibble and 2001 the first, so 0x1 means the SSF without
                // feeder 1001.
                feeders += (state % 1000) << 4;
                break;
            case 2001:
                feeders += state % 1000;
                break;
            default:
                break;
        }
    }
    std::uint32_t options = 0;
    for (const status::OptEntry& e : status::OptConfig(opt_config)) {
        if (e.option_id == 1) options += e.value;
        // Option 6001 lands at bit 20, so options is 1 only when option 1 adds 1 and 6001 adds
        // nothing.
        if (e.option_id == 6001) options += static_cast<std::uint32_t>(e.value % 1000) << 20;
    }
    return {PositionIn(trays, {0, 0x1, 0x11}), PositionIn(feeders, {0, 0x1}),
            PositionIn(options, {0, 0x1})};
}

PictureConfig DrawingConfig(const PictureConfig& printer) {
    // Only layouts 1 and 2 with feeder 1 are drawn as they are.
    if ((printer.tray_layout == 1 || printer.tray_layout == 2) && printer.feeder == 1)
        return printer;
    return {2, 1, 1};
}

int PartSelector(int status_index, const std::array<std::uint8_t, 4>& supplies,
                 const std::array<std::uint8_t, 3>& periodic) {
    const int f = FunctionCode(status_index);
    bool hit = false;
    // A cartridge byte equal to the function code is a hit. Status 15 also accepts 8 or 10, and
    // status 33 accepts 10.
    for (std::uint8_t e : supplies)
        hit = hit || e == f || (status_index == 15 && (e == 8 || e == 10)) ||
              (status_index == 33 && e == 10);
    int equal = 0;
    int which = 0;
    // Counts the periodic units whose code is f and keeps the index of the last one.
    for (std::size_t j = 0; j < periodic.size(); ++j)
        if (periodic[j] == f) {
            ++equal;
            which = static_cast<int>(j);
        }
    // Status 10 (f 1) with supplies {0,1,0,0} and periodic all zero gives 1. With no hit and
    // periodic {0,1,0} it gives 2+1 = 3. A hit together with an equal unit gives 8. DrawRowsEqual
    // draws nothing for a selector that no row's key equals.
    if (hit) return equal == 0 ? 1 : 8;
    return equal == 1 ? 2 + which : 8;
}

std::vector<PictureDraw> ComposePicture(const PictureInputs& in) {
    const PictureConfig config = DrawingConfig(in.config);
    // Draw order matters: the background first, then the printer body at (35,5), then Tray 2 over
    // it.
    std::vector<PictureDraw> out = {{kBackground, 0, 0}, {kPrinter, 35, 5}};
    if (config.tray_layout == 2) out.push_back({kSecondTray, 35, 90});
    const int index = in.status_index;
    // An unread tray, 0 or 0xFFFF selects the unknown rows.
    const std::uint32_t no_paper_key =
        !in.no_paper_read || in.no_paper_tray == 0 || in.no_paper_tray == 0xFFFF ? kUnknownKey
                                                                                 : in.no_paper_tray;
    switch (index) {
        case 8:
            DrawRowsSharing(kCoverRows, in.cover_open, in.cover_open_read, config, out);
            break;
        case 14:
            DrawRowsSharing(kJamRows, in.paper_jam, in.paper_jam_read, config, out);
            break;
        case 10:
            DrawRowsEqual(kConsumablesA, PartSelector(index, in.supplies, in.periodic), config,
                          out);
            break;
        case 12:
            DrawRowsEqual(kConsumablesB, PartSelector(index, in.supplies, in.periodic), config,
                          out);
            break;
        case 11:
        case 15:
        case 16:
        case 32:
        case 33:
            DrawRowsEqual(kConsumablesC, PartSelector(index, in.supplies, in.periodic), config,
                          out);
            break;
        case 17:
        case 18:
            DrawRowsEqual(kPaperRequestRows, no_paper_key, config, out);
            break;
        case 24:
            DrawRowsEqual(kNoPaperRows, no_paper_key, config, out);
            break;
        default:
            // Statuses without a table of their own use the status row's overlays.
            DrawOwnOverlays(index, config, out);
            break;
    }
    return out;
}

}  // namespace ov::sw
