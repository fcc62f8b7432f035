// The toner and paper panels' states, the toner bar pictures and the
// printer picture: what the status window shows for the values the printer
// reports, including values outside what the printer should send.

#include <gtest/gtest.h>

#include <vector>

#include "resources/statuswnd_ids.h"
#include "statuswnd/panels.h"
#include "statuswnd/picture.h"
#include "tests/statuswnd/fakes.h"

namespace ov::sw::testing {
namespace {

namespace ids = res::statuswnd;

// One bin entry as Bins lays it out: the tray number, its installed value and its paper level
// byte.
struct Tray {
    std::uint16_t id;
    std::uint16_t installed;
    std::uint8_t level;
};

// Lays out a bins value as a 32-bit entry count followed by one kBinEntrySize record per tray. The
// id goes at offset 0, the installed value at 2 and the level at 6, and all other bytes stay zero.
// Two trays, for example, give 4 + 2 * kBinEntrySize bytes with the count 2.
ByteVector Bins(std::initializer_list<Tray> trays) {
    ByteVector out(4 + trays.size() * status::kBinEntrySize, 0);
    status::PutU32(out, 0, static_cast<std::uint32_t>(trays.size()));
    std::size_t at = 4;
    for (const Tray& t : trays) {
        status::PutU16(out, at, t.id);
        status::PutU16(out, at + 2, t.installed);
        out[at + 6] = t.level;
        at += status::kBinEntrySize;
    }
    return out;
}

// Lays out an options value the same way: a 32-bit count, then each option's id and value as
// 16-bit numbers in kOptEntrySize records. An empty list gives four zero bytes.
ByteVector Options(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> options) {
    ByteVector out(4 + options.size() * status::kOptEntrySize, 0);
    status::PutU32(out, 0, static_cast<std::uint32_t>(options.size()));
    std::size_t at = 4;
    for (const auto& [id, value] : options) {
        status::PutU16(out, at, id);
        status::PutU16(out, at + 2, value);
        at += status::kOptEntrySize;
    }
    return out;
}

// ------------------------------------------------------------------ toner panel

TEST(TonerPanelTest, EachSupplyCodeHasItsStateIconAndLowFlag) {
    struct Case {
        std::uint8_t code;
        std::uint32_t text;
        int icon;
        bool low;
    };
    // Several codes share one state: 1, 7, 8 and 18 all ask to check the cartridge, and 2, 9, 10
    // and 17 ask to replace it. Only the replace and low states set the low flag.
    const Case cases[] = {
        {0, ids::str::kStateOk, ids::img::kSmallOkIcon, false},
        {1, ids::str::kStateCheckCartridge, ids::img::kSmallErrorIcon, false},
        {7, ids::str::kStateCheckCartridge, ids::img::kSmallErrorIcon, false},
        {8, ids::str::kStateCheckCartridge, ids::img::kSmallErrorIcon, false},
        {18, ids::str::kStateCheckCartridge, ids::img::kSmallErrorIcon, false},
        {2, ids::str::kStateReplace, ids::img::kSmallErrorIcon, true},
        {9, ids::str::kStateReplace, ids::img::kSmallErrorIcon, true},
        {10, ids::str::kStateReplace, ids::img::kSmallErrorIcon, true},
        {17, ids::str::kStateReplace, ids::img::kSmallErrorIcon, true},
        {3, ids::str::kStateLow, ids::img::kSmallWarningIcon, true},
        {6, ids::str::kStateNotSupported, ids::img::kSmallUnknownIcon, false},
        // Codes the printer should not send.
        {4, ids::str::kUnknown, ids::img::kSmallUnknownIcon, false},
        {255, ids::str::kUnknown, ids::img::kSmallUnknownIcon, false},
    };
    for (const Case& c : cases) {
        // The cast makes the trace print the code as a number; a raw uint8_t would print as a
        // character.
        SCOPED_TRACE(static_cast<int>(c.code));
        const CartridgeState s = CartridgeStateFor(c.code);
        EXPECT_EQ(s.shown.text, c.text);
        EXPECT_EQ(s.shown.icon, c.icon);
        EXPECT_EQ(s.low, c.low);
    }
}

TEST(TonerPanelTest, BytesAreYellowMagentaCyanBlackAndAnyLowCartridgeSetsTheFlag) {
    // Bytes 0 to 3 are yellow, magenta, cyan and black. Black's code 3 is a low state, so that one
    // cartridge is enough to set consumable_low.
    const TonerPanel panel = TonerPanelFor(ByteVector{0, 6, 1, 3});
    EXPECT_EQ(panel.cartridges[static_cast<int>(Cartridge::kYellow)].text, ids::str::kStateOk);
    EXPECT_EQ(panel.cartridges[static_cast<int>(Cartridge::kMagenta)].text,
              ids::str::kStateNotSupported);
    EXPECT_EQ(panel.cartridges[static_cast<int>(Cartridge::kCyan)].text,
              ids::str::kStateCheckCartridge);
    EXPECT_EQ(panel.cartridges[static_cast<int>(Cartridge::kBlack)].text, ids::str::kStateLow);
    EXPECT_TRUE(panel.consumable_low);
    EXPECT_FALSE(TonerPanelFor(ByteVector{0, 0, 0, 0}).consumable_low);
    // A value shorter than four bytes reads as zeros where it ends.
    const TonerPanel short_value = TonerPanelFor(ByteVector{2});
    // The lone byte is yellow's code 2, a replace state, so the flag is set. Index 3 is black, and
    // its missing byte gives the OK state.
    EXPECT_TRUE(short_value.consumable_low);
    EXPECT_EQ(short_value.cartridges[3].text, ids::str::kStateOk);
}

TEST(TonerBarTest, OnePicturePerTenPercentAndTheUnknownBarAboveOneHundred) {
    struct Case {
        Cartridge c;
        int level;
        int bitmap;
    };
    // Within one colour, levels 91 to 100 share a picture and each lower step of ten moves to the
    // next id. Level 0 has a picture of its own: for black, 100 and 91 give 10111, 90 gives 10112,
    // 15 gives 10119, 1 gives 10120 and 0 gives 10121. For every colour, any level from 101 up to
    // 255 gives 10191.
    const Case cases[] = {
        {Cartridge::kYellow, 95, 10171}, {Cartridge::kMagenta, 50, 10156},
        {Cartridge::kCyan, 10, 10140},   {Cartridge::kBlack, 0, 10121},
        {Cartridge::kBlack, 100, 10111}, {Cartridge::kBlack, 91, 10111},
        {Cartridge::kBlack, 90, 10112},  {Cartridge::kBlack, 15, 10119},
        {Cartridge::kBlack, 1, 10120},   {Cartridge::kYellow, 101, 10191},
        {Cartridge::kCyan, 254, 10191},  {Cartridge::kMagenta, 255, 10191},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // TonerBarBitmap takes the level as one byte, and every case value fits in it.
        EXPECT_EQ(TonerBarBitmap(c.c, static_cast<std::uint8_t>(c.level)), c.bitmap);
    }
}

// ------------------------------------------------------------------ paper panel

TEST(PaperPanelTest, StateOfEachTrayFromItsFirstEntry) {
    struct Case {
        const char* what;
        ByteVector bins;
        std::uint16_t tray;
        std::uint32_t text;
        int icon;
    };
    // Tray 2001 at level 0 reads as no paper, while an ordinary tray at 0 asks for paper. An
    // installed value of 0 gives the none state, and both 1 and 2 count as installed. Level 25 is
    // low, 26 to 100 are OK, 253 is open and 254 is OK; 101, 252 and 255 are unknown. Icon 0 goes
    // with the none, no-paper and add-paper states.
    const Case cases[] = {
        {"no entry", Bins({{1, 1, 50}}), 2, ids::str::kStateNone, 0},
        {"empty SSF", Bins({{2001, 1, 0}}), 2001, ids::str::kStateNoPaper, 0},
        {"empty tray", Bins({{1, 1, 0}}), 1, ids::str::kStateAddPaper, 0},
        {"not installed", Bins({{2, 0, 0}}), 2, ids::str::kStateNone, 0},
        {"installed as 2", Bins({{2, 2, 60}}), 2, ids::str::kStateOk, ids::img::kSmallOkIcon},
        {"low", Bins({{1, 1, 25}}), 1, ids::str::kStatePaperLow, ids::img::kSmallWarningIcon},
        {"open", Bins({{1, 1, 253}}), 1, ids::str::kStateTrayOpen, ids::img::kSmallWarningIcon},
        {"present", Bins({{1, 1, 26}}), 1, ids::str::kStateOk, ids::img::kSmallOkIcon},
        {"full", Bins({{1, 1, 100}}), 1, ids::str::kStateOk, ids::img::kSmallOkIcon},
        {"not measured", Bins({{1, 1, 254}}), 1, ids::str::kStateOk, ids::img::kSmallOkIcon},
        {"level 101", Bins({{1, 1, 101}}), 1, ids::str::kUnknown, ids::img::kSmallUnknownIcon},
        {"level 252", Bins({{1, 1, 252}}), 1, ids::str::kUnknown, ids::img::kSmallUnknownIcon},
        {"level 255", Bins({{1, 1, 255}}), 1, ids::str::kUnknown, ids::img::kSmallUnknownIcon},
        {"first entry wins", Bins({{1, 1, 0}, {1, 1, 80}}), 1, ids::str::kStateAddPaper, 0},
        {"no value", ByteVector{}, 1, ids::str::kStateNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // PanelState is compared whole, so both the text and the icon must match.
        EXPECT_EQ(PaperStateFor(c.bins, c.tray), (PanelState{c.text, c.icon}));
    }
}

TEST(PaperPanelTest, AnEntryCountBeyondTheBytesReadsOnlyTheEntriesThatAreThere) {
    ByteVector bins = Bins({{1, 1, 50}});
    // The count now claims 1000 entries while the bytes hold only one. Tray 1 is still found and
    // tray 2 still reads as none, so reading stops where the bytes end.
    status::PutU32(bins, 0, 1000);
    EXPECT_EQ(PaperStateFor(bins, 1).text, ids::str::kStateOk);
    EXPECT_EQ(PaperStateFor(bins, 2).text, ids::str::kStateNone);
    bins.resize(10);  // cut inside the first entry
    // Ten bytes hold the count and only part of the first entry, so even tray 1 reads as having no
    // entry.
    EXPECT_EQ(PaperStateFor(bins, 1).text, ids::str::kStateNone);
}

// ------------------------------------------------------------------ picture configuration

TEST(PictureConfigTest, FromTheTraysFeedersAndOptions) {
    struct Case {
        const char* what;
        ByteVector bins;
        ByteVector options;
        PictureConfig config;
    };
    // Tray 1 with the SSF (2001) gives {1, 1, 0}; an installed tray 2 plus option 1 gives {2, 1,
    // 1}. A tray 3 sets the first number to 0, and tray 1001 sets the second to 0. Option 6001
    // changes nothing. A missing bins or options value, or options only two bytes long, gives {0,
    // 0, 0}.
    const Case cases[] = {
        {"tray 1 and SSF", Bins({{1, 1, 50}, {2001, 1, 50}}), Options({}), {1, 1, 0}},
        {"two trays, SSF, option",
         Bins({{1, 1, 50}, {2, 2, 50}, {2001, 1, 50}}),
         Options({{1, 1}}),
         {2, 1, 1}},
        {"tray 2 not installed",
         Bins({{1, 1, 50}, {2, 0, 0}, {2001, 1, 0}}),
         Options({}),
         {1, 1, 0}},
        {"tray 3 too",
         Bins({{1, 1, 50}, {2, 1, 50}, {3, 1, 50}, {2001, 1, 50}}),
         Options({}),
         {0, 1, 0}},
        {"manual feeder too",
         Bins({{1, 1, 50}, {1001, 1, 50}, {2001, 1, 50}}),
         Options({}),
         {1, 0, 0}},
        {"option 6001", Bins({{1, 1, 50}, {2001, 1, 50}}), Options({{6001, 1}}), {1, 1, 0}},
        {"no bins", ByteVector{}, Options({{1, 1}}), {0, 0, 0}},
        {"no options", Bins({{1, 1, 50}}), ByteVector{}, {0, 0, 0}},
        {"short options", Bins({{1, 1, 50}}), ByteVector{1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PictureConfigFor(c.bins, c.options), c.config);
    }
}

// Only {1, 1, 0} and {2, 1, 0} are drawn as given. {1, 0, 0}, with no SSF entry, and {0, 1, 0},
// with a tray 3, are both drawn as {2, 1, 1}.
TEST(PictureConfigTest, DrawnAsTheFullPrinterUnlessOneOrTwoTraysWithTheSsf) {
    EXPECT_EQ(DrawingConfig({1, 1, 0}), (PictureConfig{1, 1, 0}));
    EXPECT_EQ(DrawingConfig({2, 1, 0}), (PictureConfig{2, 1, 0}));
    EXPECT_EQ(DrawingConfig({1, 0, 0}), (PictureConfig{2, 1, 1}));
    EXPECT_EQ(DrawingConfig({0, 1, 0}), (PictureConfig{2, 1, 1}));
}

// ------------------------------------------------------------------ picture

std::vector<int> Bitmaps(const std::vector<PictureDraw>& draws) {
    // Keeps only the bitmap ids, so the cases compare the order of the pictures and not where they
    // are drawn.
    std::vector<int> out;
    for (const PictureDraw& d : draws)
        out.push_back(d.bitmap);
    return out;
}

// Starts from default PictureInputs and sets only the status index and the config. The default {2,
// 1, 1} is the config DrawingConfig gives for the full printer.
PictureInputs Inputs(int index, PictureConfig config = {2, 1, 1}) {
    PictureInputs in;
    in.status_index = index;
    in.config = config;
    return in;
}

TEST(PictureTest, OverlaysForEachStatus) {
    using V = std::vector<int>;
    // With the full-printer config every case starts with these three pictures, and with() appends
    // the overlays after them in drawing order.
    const V base = {10200, 10001, 10002};
    auto with = [&](V extra) {
        V v = base;
        v.insert(v.end(), extra.begin(), extra.end());
        return v;
    };
    struct Case {
        const char* what;
        PictureInputs in;
        V bitmaps;
    };
    std::vector<Case> cases;
    {
        // With {1, 1, 0} the base loses its third picture, 10002.
        PictureInputs in = Inputs(36, {1, 1, 0});
        cases.push_back({"ready, tray 1 and SSF only", in, {10200, 10001}});
    }
    {
        // DrawingConfig turns {1, 0, 0} into the full printer, so the base stays whole and no
        // overlay is added.
        PictureInputs in = Inputs(36, {1, 0, 0});
        cases.push_back({"no SSF entry: drawn with tray 2", in, base});
    }
    {
        PictureInputs in = Inputs(8);
        // At index 8, cover bit 0x1 adds 10221 before 10204. Both bits, all ones, or a cover value
        // marked unread also add 10222.
        in.cover_open = 0x1;
        cases.push_back({"top cover", in, with({10221, 10204})});
        in.cover_open = 0x3;
        cases.push_back({"both covers: unknown row", in, with({10221, 10222, 10204})});
        in.cover_open = 0xFFFFFFFF;
        cases.push_back({"cover all ones: unknown", in, with({10221, 10222, 10204})});
        in.cover_open = 0x2;
        in.cover_open_read = false;
        cases.push_back({"cover not read: unknown", in, with({10221, 10222, 10204})});
    }
    {
        // At index 14, jam 0x10 adds only 10254, bit 0x4 adds 10226 then 10256, and no bits at all
        // adds 10255.
        PictureInputs in = Inputs(14);
        in.paper_jam = 0x10;
        cases.push_back({"jam 0x10", in, with({10254})});
        in.paper_jam = 0x4;
        cases.push_back({"jam tray 2", in, with({10226, 10256})});
        // On {1, 1, 0} the tray 2 jam draws nothing and the base also loses 10002.
        in.config = {1, 1, 0};
        cases.push_back({"jam tray 2 on a printer without it", in, {10200, 10001}});
        // The same `in` carries into the next case, so the config and the jam bits are reset
        // before the no-bits case.
        in.config = {2, 1, 1};
        in.paper_jam = 0;
        cases.push_back({"jam, no bits", in, with({10255})});
    }
    {
        PictureInputs in = Inputs(15);
        // The third supply byte at code 2 adds 10231 and then 10203 at index 15.
        in.supplies = {0, 0, 2, 0};
        cases.push_back({"index 15, cartridge", in, with({10231, 10203})});
    }
    {
        PictureInputs in = Inputs(12);
        // A nonzero second periodic byte picks selector 3, and at index 12 that adds no overlay.
        in.periodic = {0, 5, 0};
        cases.push_back({"index 12, selector 3: nothing", in, base});
    }
    {
        PictureInputs in = Inputs(24);
        // Tray 0xFFFF adds 10251 and 10202, tray 2 adds 10226, 10252 and 10202, and the SSF tray
        // 2001 adds only 10253.
        in.no_paper_tray = 0xFFFF;
        cases.push_back({"no paper, tray unknown", in, with({10251, 10202})});
        in.no_paper_tray = 2;
        cases.push_back({"no paper, tray 2", in, with({10226, 10252, 10202})});
        in.no_paper_tray = 2001;
        cases.push_back({"no paper, SSF", in, with({10253})});
    }
    {
        PictureInputs in = Inputs(17);
        // At index 17, tray 1 adds 10225 before 10252 and 10203; marking the tray unread drops
        // 10225 and keeps the rest.
        in.no_paper_tray = 1;
        cases.push_back({"paper request, tray 1", in, with({10225, 10252, 10203})});
        in.no_paper_read = false;
        cases.push_back({"paper request, not read", in, with({10252, 10203})});
    }
    // Indices 7 and 26 each add one overlay of their own, while 99 falls outside the status table
    // and leaves the base alone.
    cases.push_back({"printer error: the row's own overlay", Inputs(7), with({10301})});
    cases.push_back({"offline: the row's own overlay", Inputs(26), with({10302})});
    cases.push_back({"index outside the table", Inputs(99), base});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Bitmaps(ComposePicture(c.in)), c.bitmaps);
    }
}

TEST(PictureTest, OverlaysKeepTheirPositions) {
    PictureInputs in = Inputs(14);
    // Jam bits 0x8020 give three overlays. The expected list holds each bitmap with both
    // coordinates, so an overlay drawn at another place fails the check.
    in.paper_jam = 0x8020;
    const std::vector<PictureDraw> expected = {{10200, 0, 0},   {10001, 35, 5},  {10002, 35, 90},
                                               {10226, 78, 99}, {10225, 89, 86}, {10256, 98, 53}};
    EXPECT_EQ(ComposePicture(in), expected);
}

TEST(PictureTest, PartSelector) {
    struct Case {
        int index;
        std::array<std::uint8_t, 4> supplies;
        std::array<std::uint8_t, 3> periodic;
        int selector;
    };
    // At index 10, supply code 1 gives 1 unless a periodic byte is also set, which gives 8. With
    // no supply code, one periodic byte gives 2, 3 or 4 by its position, and two set bytes or none
    // give 8. Codes 8, 10, 7 and 9 give 1 at indices 15, 33, 11 and 16, and index 32 with the
    // third periodic byte set gives 4.
    const Case cases[] = {
        {10, {1, 0, 0, 0}, {0, 0, 0}, 1},  {10, {1, 0, 0, 0}, {1, 0, 0}, 8},
        {10, {0, 0, 0, 0}, {1, 0, 0}, 2},  {10, {0, 0, 0, 0}, {0, 1, 0}, 3},
        {10, {0, 0, 0, 0}, {0, 0, 1}, 4},  {10, {0, 0, 0, 0}, {1, 1, 0}, 8},
        {10, {0, 0, 0, 0}, {0, 0, 0}, 8},  {15, {0, 8, 0, 0}, {0, 0, 0}, 1},
        {15, {0, 0, 10, 0}, {0, 0, 0}, 1}, {33, {10, 0, 0, 0}, {0, 0, 0}, 1},
        {11, {7, 0, 0, 0}, {0, 0, 0}, 1},  {16, {0, 0, 0, 9}, {0, 0, 0}, 1},
        {32, {0, 0, 0, 0}, {0, 0, 3}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(PartSelector(c.index, c.supplies, c.periodic), c.selector);
    }
}

}  // namespace
}  // namespace ov::sw::testing
