/*
 * Checks how the printer simulator turns its Conditions into status values. Each case starts from
 * Idle, changes one thing, and compares what DeriveStatus produces for the six CurrentStatus
 * words, ErrHWError and the firmware status, along with HasStoppingError. Further tests read the
 * detail values, bin and option lists, job queue and encoded name list back through the status
 * record readers. They also check that PjlStatusCode ranks the words to pick one code.
 */
#include "outside/printersim/core/conditions.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/status_record.h"

namespace ov::printersim {
namespace {

// An idle printer with Tray 1, Tray 2 and the single-sheet feeder.
Conditions Idle() {
    Conditions c;
    // Fields run id, installed, level and paper size, as the bin readback shows; the feeder starts
    // at level 0 and still counts as idle.
    c.trays[0] = Tray{kTray1, true, 100, 9, 0, false};
    c.trays[1] = Tray{kTray2, true, 100, 1, 39, false};
    c.trays[2] = Tray{kSsf, true, 0, 9, 0, false};
    return c;
}

struct Case {
    const char* what;
    std::function<void(Conditions&)> change;
    // CurrentStatus words in order; index 1 is the second word and index 2 the third.
    std::array<std::uint32_t, 6> words;
    std::uint32_t error;  // ErrHWError
    std::uint32_t fw;     // FWStatus
};

TEST(DeriveStatusTest, EachConditionSetsItsBitsCodeAndFirmwareStatus) {
    // Idle reports only bit 0x1 of the third word and no error. Most faults replace that bit,
    // while low toner adds 0x2 to it and keeps the printer ready with a supply warning.
    const Case cases[] = {
        {"idle", [](Conditions&) {}, {0, 0, 0x1, 0, 0, 0}, 0, fw::kReady},
        {"front cover",
         [](Conditions& c) { c.covers = kFrontCover; },
         {0, 0, 0x8000, 0, 0, 0},
         ErrorCode(77, 300),
         fw::kError},
        {"toner cover",
         [](Conditions& c) { c.covers = kTonerCover; },
         {0, 0, 0x8000, 0, 0, 0},
         ErrorCode(77, 301),
         fw::kError},
        {"jam in tray 2",
         [](Conditions& c) { c.jams = FindJamLocation("tray2")->bit; },
         {0, 0, 0x10000, 0, 0, 0},
         ErrorCode(72, 100),
         fw::kError},
        // The cover comes before the jam in the order of the status rows.
        {"cover and jam",
         [](Conditions& c) {
             // Both bits are ORed into the third word, 0x18000, while the error code is the
             // cover's alone.
             c.jams = FindJamLocation("exit")->bit;
             c.covers = kFrontCover;
         },
         {0, 0, 0x18000, 0, 0, 0},
         ErrorCode(77, 300),
         fw::kError},
        {"tray 2 empty",
         [](Conditions& c) { c.trays[1].level = 0; },
         {0, 0, 0x800000, 0, 0, 0},
         ErrorCode(24, 966),
         fw::kError},
        {"feeder empty is normal",
         [](Conditions& c) { c.trays[2].level = 0; },
         {0, 0, 0x1, 0, 0, 0},
         0,
         fw::kReady},
        {"black low",
         [](Conditions& c) { c.toner[kBlack] = 15; },
         {0, 0, 0x3, 0, 0, 0},
         ErrorCode(93, 426),
         fw::kReadySupplyWarning},
        {"yellow empty",
         [](Conditions& c) { c.toner[kYellow] = 0; },
         {0, 0, 0x4000, 0, 0, 0},
         ErrorCode(93, 930),
         fw::kError},
        {"cyan missing",
         [](Conditions& c) { c.supply[kCyan] = 1; },
         {0, 0, 0x2000, 0, 0, 0},
         ErrorCode(93, 972),
         fw::kError},
        {"magenta not supported",
         [](Conditions& c) { c.supply[kMagenta] = 6; },
         {0x8000, 0, 0, 0, 0, 0},
         ErrorCode(93, 961),
         fw::kError},
        // Codes 7 and 8 ask for the cartridge to be checked, as codes 1 and 18 do.
        {"black code 7: check the cartridge",
         [](Conditions& c) { c.supply[kBlack] = 7; },
         {0, 0, 0x2000, 0, 0, 0},
         ErrorCode(93, 973),
         fw::kError},
        {"yellow code 8: check the cartridge",
         [](Conditions& c) { c.supply[kYellow] = 8; },
         {0, 0, 0x2000, 0, 0, 0},
         ErrorCode(93, 970),
         fw::kError},
        {"drum code 7: unsupported unit",
         [](Conditions& c) { c.units[kDrum] = 7; },
         {0x8000, 0, 0, 0, 0, 0},
         ErrorCode(93, 965),
         fw::kError},
        {"cyan toner low density",
         [](Conditions& c) { c.supply[kCyan] = 14; },
         {0, 0, 0x4000, 0, 0, 0},
         ErrorCode(93, 921),
         fw::kError},
        {"jam by its code",
         [](Conditions& c) { c.jams = FindJamLocation("077-907")->bit; },
         {0, 0, 0x10000, 0, 0, 0},
         ErrorCode(77, 907),
         fw::kError},
        {"jam without a code",
         [](Conditions& c) { c.jams = FindJamLocation("other")->bit; },
         {0, 0, 0x10000, 0, 0, 0},
         0,
         fw::kError},
        {"specified paper not in the feeder",
         [](Conditions& c) {
             // paper_request_tray indexes trays, so 2 is the feeder and 1 is Tray 2.
             c.paper_request = PaperRequest::kNotInTray;
             c.paper_request_tray = 2;
         },
         {0, 0, 0x4000000, 0, 0, 0},
         ErrorCode(24, 969),
         fw::kError},
        {"paper size mismatch in Tray 2",
         [](Conditions& c) {
             // A size mismatch sets 0x40000 rather than the empty-tray bit and has its own code.
             c.paper_request = PaperRequest::kMismatch;
             c.paper_request_tray = 1;
         },
         {0, 0, 0x40000, 0, 0, 0},
         ErrorCode(24, 911),
         fw::kError},
        {"no paper in the feeder for a job",
         [](Conditions& c) {
             // No paper for a job uses the empty-tray bit but shares the code of the
             // paper-not-in-tray case.
             c.paper_request = PaperRequest::kNoPaper;
             c.paper_request_tray = 2;
         },
         {0, 0, 0x800000, 0, 0, 0},
         ErrorCode(24, 969),
         fw::kError},
        {"overheating with another code",
         [](Conditions& c) {
             // A raised condition carries its own code, which becomes ErrHWError in place of the
             // condition's usual one.
             c.raised.push_back({FindStatusCondition("overheat"), ErrorCode(142, 700), 0});
         },
         {0x200, 0, 0, 0, 0, 0},
         ErrorCode(142, 700),
         fw::kError},
        {"memory full",
         [](Conditions& c) {
             const auto* sc = FindStatusCondition("memory-full");
             c.raised.push_back({sc, sc->code, 0});
         },
         {0, 0, 0x200000, 0, 0, 0},
         ErrorCode(16, 700),
         fw::kError},
        // States of the job handling leave the engine ready.
        {"preparing",
         [](Conditions& c) {
             // Job-handling states set bits in the fourth and sixth words and keep the idle bit.
             c.raised.push_back({FindStatusCondition("preparing"), 0, 0});
         },
         {0, 0, 0x1, 0x2, 0, 0},
         0,
         fw::kReady},
        {"job paused",
         [](Conditions& c) {
             c.raised.push_back({FindStatusCondition("job-paused"), 0, 0});
         },
         {0, 0, 0x1, 0, 0, 0x2},
         0,
         fw::kReady},
        // While the printer gathers its information it reports no engine state.
        {"acquiring",
         [](Conditions& c) {
             // Acquiring empties the third word, idle bit included, puts 0x800 in the second and
             // makes the firmware status an error.
             c.raised.push_back({FindStatusCondition("acquiring"), 0, 0});
         },
         {0, 0x800, 0, 0, 0, 0},
         0,
         fw::kError},
        {"fuser life over",
         [](Conditions& c) { c.units[kFuser] = 2; },
         {0, 0, 0x4000, 0, 0, 0},
         ErrorCode(10, 351),
         fw::kError},
        {"printer error",
         [](Conditions& c) {
             // hw_error outranks the cover's code and adds 0x80 in the second word next to the
             // cover bit.
             c.hw_error = ErrorCode(16, 316);
             c.covers = kFrontCover;
         },
         {0, 0x80, 0x8000, 0, 0, 0},
         ErrorCode(16, 316),
         fw::kError},
        {"warming up",
         [](Conditions& c) { c.engine = Engine::WarmingUp; },
         {0, 0, 0x10, 0, 0, 0},
         0,
         fw::kWarmingUp},
        {"offline",
         [](Conditions& c) { c.engine = Engine::Offline; },
         {0, 0, 0x1000, 0, 0, 0},
         0,
         fw::kOffline},
        {"power saver",
         [](Conditions& c) { c.engine = Engine::PowerSaver; },
         {0, 0, 0x40, 0, 0, 0},
         0,
         fw::kPowerSaver},
        {"printing", [](Conditions& c) { c.printing = true; }, {0, 0, 0x8, 0, 0, 0}, 0, fw::kBusy},
        // A job does not print through an open cover.
        {"printing stopped",
         [](Conditions& c) {
             // The printing bit 0x8 is dropped when the cover stops the job.
             c.printing = true;
             c.covers = kFrontCover;
         },
         {0, 0, 0x8000, 0, 0, 0},
         ErrorCode(77, 300),
         fw::kError},
        {"power off",
         [](Conditions& c) {
             // Powered off, the words hold only 0x100 in the second, and the open cover is
             // ignored.
             c.powered = false;
             c.covers = kFrontCover;
         },
         {0, 0x100, 0, 0, 0, 0},
         0,
         fw::kOff},
        {"pinned firmware status",
         [](Conditions& c) { c.fw_status = 199; },
         {0, 0, 0x1, 0, 0, 0},
         0,
         199},
    };
    // Each case starts from a fresh Idle, so no change carries over; the empty queue and document
    // name keep job values out of these checks.
    for (const auto& c : cases) {
        auto conditions = Idle();
        c.change(conditions);
        const auto v = DeriveStatus(conditions, "TAG", {}, "");
        EXPECT_EQ(v.current_status, c.words) << c.what;
        EXPECT_EQ(v.err_hw_error, c.error) << c.what;
        EXPECT_EQ(v.fw_status, c.fw) << c.what;
        // Stopping follows the firmware status, so acquiring, reported as an error, also counts as
        // stopping.
        EXPECT_EQ(HasStoppingError(conditions), c.fw == fw::kError || c.fw == fw::kOff) << c.what;
    }
}

TEST(PjlStatusCodeTest, TheConditionThatMattersMostGivesTheCode) {
    struct Case {
        std::uint32_t word2, word3;
        std::uint8_t no_paper_tray;
        int code;
    };
    // Ranked cases: 0x3 gives 10006 rather than idle's 10001, and a cover with a jam gives 40021,
    // not the jam's 42000. The 0x80 bit gives 50000 over the cover. An empty tray's code depends
    // on the first byte of err_no_paper2, 41200 for 2 and 41000 for 0. No bits at all give 10002,
    // the same as 0x1000.
    const Case cases[] = {
        {0, 0x1, 0, 10001},
        {0, 0x3, 0, 10006},
        {0, 0x8, 0, 10023},
        {0, 0x10, 0, 10003},
        {0, 0x40, 0, 10000},
        {0, 0x1000, 0, 10002},
        {0, 0x8000 | 0x10000, 0, 40021},
        {0, 0x10000, 0, 42000},
        {0, 0x800000, 2, 41200},
        {0, 0x800000, 0, 41000},
        {0, 0x4000, 0, 40020},
        {0x80, 0x8000, 0, 50000},
        {0, 0, 0, 10002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        StatusValues v;
        v.current_status[1] = c.word2;
        v.current_status[2] = c.word3;
        v.err_no_paper2[0] = c.no_paper_tray;
        EXPECT_EQ(PjlStatusCode(v), c.code);
    }
}

TEST(DeriveStatusTest, DetailValuesFollowTheConditions) {
    auto c = Idle();
    c.covers = kFrontCover | kTonerCover;
    c.jams = FindJamLocation("tray1")->bit | FindJamLocation("duplex")->bit;
    c.toner = {95, 50, 10, 0};
    c.supply[kMagenta] = 6;
    c.units = {0, 3, 0};
    c.trays[0].level = 0;
    c.trays[0].paper_size = 27;  // DL
    c.trays[0].long_edge_feed = true;
    c.trays[0].paper_type = 7;
    c.display_lang = 4;
    const auto v = DeriveStatus(c, "ABC1234", {}, "");
    // Both cover bits, and the two jam bits below, are ORed into single masks.
    EXPECT_EQ(v.err_cover_open, 0x3u);
    EXPECT_EQ(v.err_paper_jam, 0x10002u);
    EXPECT_EQ(v.toner_remain, (std::array<std::uint8_t, 4>{95, 50, 10, 0}));
    // Without a supply code, toner 0 reports 2 and toner 10 reports 3, while 95 and 50 report 0;
    // the code 6 passes through unchanged.
    EXPECT_EQ(v.err_supplies, (std::array<std::uint8_t, 4>{0, 6, 3, 2}));
    // The three unit values come out as four entries, the last of them zero.
    EXPECT_EQ(v.err_periodic_change, (std::array<std::uint8_t, 4>{0, 3, 0, 0}));
    // Tray 1 at level 0 yields a no-paper request carrying its size and type; long-edge feed shows
    // as feed_flags 2.
    const auto request = status::NoPaper(v.err_no_paper2);
    EXPECT_EQ(request.tray_id, kTray1);
    EXPECT_EQ(request.paper_size, 27);
    EXPECT_EQ(request.paper_type, 7);
    EXPECT_EQ(request.feed_flags, 2);
    EXPECT_EQ(v.display_lang, 4u);
    EXPECT_EQ(status::ReadWide(v.service_tag, 0, 32), u"ABC1234");
    // The tag is read as up to 32 UTF-16 units from a 64-byte value.
    EXPECT_EQ(v.service_tag.size(), 64u);
}

// Trays and options the simulator does not model are reported as set.
TEST(DeriveStatusTest, ExtraTraysOptionsAndInstalledStatesAreReported) {
    auto c = Idle();
    // reported_state replaces the installed value read back for Tray 2.
    c.trays[1].reported_state = 2;
    c.extra_bins = {{3, 1, 50}, {1001, 2, 254}};
    c.extra_options = {{6001, 1}};
    c.paper_request = PaperRequest::kMismatch;
    c.paper_request_tray = 1;
    c.trays[1].loaded_type = 24;
    const auto v = DeriveStatus(c, "T", {}, "");
    const auto bins = status::BinConfig(v.printer_bin_config);
    // The three trays come first, and the two extra bins follow in their given order.
    ASSERT_EQ(bins.size(), 5u);
    EXPECT_EQ(bins[1].tray_id, kTray2);
    EXPECT_EQ(bins[1].installed, 2);
    EXPECT_EQ(bins[3].tray_id, 3);
    EXPECT_EQ(bins[3].paper_level, 50);
    EXPECT_EQ(bins[4].tray_id, 1001);
    // Extra bins are id, installed state and level, so the 2 comes back as installed.
    EXPECT_EQ(bins[4].installed, 2);
    const auto opts = status::OptConfig(v.printer_opt_config);
    // The extra option follows the simulator's own entry.
    ASSERT_EQ(opts.size(), 2u);
    EXPECT_EQ(opts[1].option_id, 6001);
    EXPECT_EQ(opts[1].value, 1);
    const auto request = status::NoPaper(v.err_no_paper2);
    EXPECT_EQ(request.tray_id, kTray2);
    // A mismatch request reports the tray's loaded_type, not its paper type.
    EXPECT_EQ(request.paper_type, 24);
}

TEST(DeriveStatusTest, ValuesReadBackWithTheStatusRecordLayouts) {
    auto c = Idle();
    c.trays[1].installed = false;
    c.trays[2].level = kLevelPresent;
    c.duplex_unit = true;
    c.printing = true;
    const PrinterJob queue[] = {{"alice", "Quarterly report"}, {"bob", "Slides"}};
    const auto v = DeriveStatus(c, "T", queue, "Quarterly report");

    const auto bins = status::BinConfig(v.printer_bin_config);
    ASSERT_EQ(bins.size(), 2u);  // Tray 2 is not installed
    EXPECT_EQ(bins[0].tray_id, kTray1);
    EXPECT_EQ(bins[0].installed, 1);
    EXPECT_EQ(bins[0].paper_size, 9);
    EXPECT_EQ(bins[0].paper_level, 100);
    EXPECT_EQ(bins[1].tray_id, kSsf);
    // kLevelPresent passes through as the feeder's level.
    EXPECT_EQ(bins[1].paper_level, kLevelPresent);

    const auto opts = status::OptConfig(v.printer_opt_config);
    ASSERT_EQ(opts.size(), 1u);
    // The duplex unit is reported as option 1 with value 1.
    EXPECT_EQ(opts[0].option_id, 1);
    EXPECT_EQ(opts[0].value, 1);

    const auto jobs = status::Jobs(v.printer_queue);
    ASSERT_EQ(jobs.records.size(), 2u);
    EXPECT_EQ(status::JobOwner(jobs.records[0]), u"alice");
    EXPECT_EQ(status::JobOwner(jobs.records[1]), u"bob");
    // 584 bytes hold 292 UTF-16 units, and the document name of the printing job fills their
    // start.
    EXPECT_EQ(v.printing_job_info.size(), 584u);
    EXPECT_EQ(status::ReadWide(v.printing_job_info, 0, 292), u"Quarterly report");

    // The encoded list carries every value under its status record name.
    for (const auto& [name, bytes] : v.Encoded()) {
        if (name == "FWStatus") continue;
        const auto* entry = status::FindEntry(std::u16string(name.begin(), name.end()));
        ASSERT_NE(entry, nullptr) << name;
        // Size 0 marks an entry without a fixed size, so only fixed sizes are compared.
        if (entry->size != 0) {
            EXPECT_EQ(bytes.size(), entry->size) << name;
        }
    }
}

}  // namespace
}  // namespace ov::printersim
