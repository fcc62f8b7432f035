// The status table is handed to the host as raw memory, so these tests read it
// byte by byte at the offsets the host uses and compare every field with a
// plain transcription of the rows, detail tables and overlays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/res/language.h"
#include "platform/res/res.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/status_decoder.h"
#include "statuswnd/status_table.h"

namespace ov::sw {

namespace ids = res::statuswnd;

namespace {

// One row as the host must find it in kStatusTable, checked field by field at its byte offset; a
// nonzero overlay_bitmap also means the row must carry an overlay pointer and a count of 1.
struct ExpectedRow {
    std::uint32_t index;
    std::uint16_t word;
    std::uint32_t mask;
    // Rows of kind 1 must point to a detail table and have an entry in kExpectedDetails; every
    // other kind must have a null detail pointer.
    std::uint32_t kind;
    // Zero on the kind-1 rows: their texts come from their detail tables instead.
    std::uint32_t message;
    std::uint16_t severity;
    std::uint16_t popup;
    std::uint16_t overlay_bitmap;  // 0: no overlay
    std::int32_t overlay_x;
    std::int32_t overlay_y;
};

// index, word, mask, kind, message, severity, pop-up class, overlay (bitmap, x, y)
constexpr ExpectedRow kExpectedRows[] = {
    {0, 0, 0x0, 0, 0, 3, 0, 0, 0, 0},
    {1, 2, 0x1000, 0, 2000, 2, 1, 10302, 131, 44},
    {2, 2, 0x400, 0, 2001, 2, 3, 10302, 131, 44},
    {3, 2, 0x200, 0, 2002, 2, 1, 10302, 131, 44},
    {4, 6, 0x4, 0, 2003, 2, 1, 0, 0, 0},
    {5, 2, 0x100, 0, 2004, 1, 1, 10302, 131, 44},
    {6, 2, 0x10000, 0, 2146, 1, 1, 10302, 131, 44},
    {7, 2, 0x80, 1, 0, 0, 1, 10301, 131, 44},
    {8, 3, 0x8000, 1, 0, 0, 1, 0, 0, 0},
    {9, 1, 0x200, 1, 0, 0, 1, 10302, 131, 44},
    {10, 3, 0x2000, 1, 0, 0, 1, 0, 0, 0},
    {11, 1, 0x8000, 1, 0, 0, 1, 0, 0, 0},
    {12, 1, 0x4000, 1, 0, 0, 1, 0, 0, 0},
    {13, 1, 0x20, 1, 0, 0, 1, 10302, 131, 44},
    {14, 3, 0x10000, 1, 0, 0, 1, 0, 0, 0},
    {15, 3, 0x4000, 1, 0, 0, 1, 0, 0, 0},
    {16, 2, 0x200000, 1, 0, 0, 1, 0, 0, 0},
    {17, 3, 0x4000000, 1, 0, 0, 1, 0, 0, 0},
    {18, 3, 0x40000, 1, 0, 0, 1, 0, 0, 0},
    {19, 3, 0x200000, 1, 0, 0, 1, 10302, 131, 44},
    {20, 1, 0x1000, 1, 0, 0, 1, 10302, 131, 44},
    {21, 1, 0x2000, 1, 0, 0, 1, 10302, 131, 44},
    {22, 1, 0x40, 1, 0, 0, 1, 10302, 131, 44},
    {23, 3, 0x8000000, 1, 0, 0, 1, 10302, 131, 44},
    {24, 3, 0x800000, 1, 0, 0, 1, 0, 0, 0},
    {25, 2, 0x20000, 1, 0, 0, 1, 10302, 131, 44},
    {26, 3, 0x1000, 0, 2127, 0, 1, 10302, 131, 44},
    {27, 6, 0x2, 0, 2128, 1, 2, 10302, 131, 44},
    {28, 3, 0x10, 0, 2130, 3, 1, 0, 0, 0},
    {29, 3, 0x8, 0, 2131, 3, 1, 0, 0, 0},
    {30, 4, 0x1, 0, 2133, 1, 2, 10302, 131, 44},
    {31, 4, 0x2, 0, 2134, 3, 2, 0, 0, 0},
    {32, 3, 0x2, 1, 0, 1, 1, 0, 0, 0},
    {33, 3, 0x20000, 1, 0, 1, 1, 0, 0, 0},
    {34, 1, 0x100, 1, 0, 1, 1, 10302, 131, 44},
    {35, 3, 0x40, 0, 2143, 3, 1, 0, 0, 0},
    {36, 3, 0x1, 0, 2144, 3, 1, 0, 0, 0},
    {37, 2, 0x800, 0, 2145, 2, 3, 0, 0, 0},
    {38, 3, 0x0, 0, 2999, 2, 3, 10302, 131, 44},
};

// Detail tables: "code message/advice" entries, "-" for no advice, the last
// one the defaults.
const std::map<int, std::string> kExpectedDetails = {
    {7,
     "016-316 2175/2176; 016-318 2177/2178; 004-310 2212/2213; 004-311 2214/2215; "
     "010-377 2216/2217; 009-360 2218/2219; 009-361 2253/2254; 009-362 2255/2256; "
     "009-363 2257/2258; 016-404 2259/2260; 016-405 2259/2260; 016-520 2259/2260; "
     "016-521 2259/2260; 016-522 2259/2260; 016-523 2259/2260; 016-524 2259/2260; "
     "016-527 2259/2260; 016-541 2259/2260; 016-542 2259/2260; 016-543 2259/2260; "
     "016-930 2261/2262; 016-931 2263/2264; 077-217 2214/2215; 016-791 2179/2180; "
     "default 2006/2007"},
    {8, "077-300 2009/2010; 077-301 2011/2012; default 2008/-"},
    {9, "042-700 2196/2197; 142-700 2196/-; default 2195/-"},
    {10,
     "093-970 2014/2015; 093-971 2016/2017; 093-972 2018/2019; 093-973 2020/2021; "
     "010-317 2022/2023; 091-972 2026/2027; default 2013/-"},
    {11,
     "093-960 2029/2030; 093-961 2031/2032; 093-962 2033/2034; 093-963 2035/2036; "
     "093-965 2041/2042; default 2028/-"},
    {12, "091-912 2147/2148; default 2043/-"},
    {13, "092-310 2053/2054; default 2052/-"},
    {14,
     "077-900 2056/2057; 077-901 2058/2059; 071-100 2062/2063; 077-100 2157/2158; "
     "075-101 2159/2160; 075-102 2185/2186; 077-101 2187/2188; 077-102 2189/2190; "
     "077-103 2191/2192; 077-104 2398/2399; 077-105 2400/2401; 077-106 2402/2403; "
     "077-107 2404/2405; 077-108 2406/2407; 077-907 2408/2409; 072-908 2410/2411; "
     "072-101 2412/2413; 072-100 2414/2415; 075-922 2422/2423; 075-923 2424/2425; "
     "default 2055/-"},
    {15,
     "093-930 2065/2066; 093-931 2067/2068; 093-932 2069/2070; 093-933 2071/2072; "
     "010-351 2073/2074; 094-911 2075/2076; 091-935 2077/2078; 093-919 2149/2150; "
     "093-920 2151/2152; 093-921 2153/2154; 093-922 2155/2156; default 2064/-"},
    {16,
     "093-934 2167/2168; 093-935 2169/2170; 093-936 2171/2172; 093-937 2173/2174; "
     "default 2166/-"},
    {17, "024-965 2220/2221; 024-966 2222/2223; 024-969 2224/2225; default 2079/-"},
    {18, "024-910 2081/2082; 024-911 2083/2084; 024-914 2198/2199; default 2080/-"},
    {19, "016-700 2086/2087; default 2085/-"},
    {20, "016-980 2208/2209; 016-981 2426/2427; default 2207/-"},
    {21, "016-720 2089/2090; 016-799 2091/2092; default 2088/-"},
    {22,
     "016-757 2094/2095; 016-758 2096/2097; 016-759 2098/2099; 016-756 2341/2342; "
     "016-531 2094/2095; 016-532 2094/2095; 016-533 2094/2095; 016-534 2094/2095; "
     "016-535 2094/2095; 016-536 2094/2095; default 2093/-"},
    {23,
     "016-383 2101/2102; 016-384 2103/2104; 016-385 2105/2106; 016-386 2107/2108; "
     "016-387 2109/2110; 016-388 2111/2112; 016-391 2117/2118; 016-392 2181/2182; "
     "016-393 2183/2184; 016-394 2343/2344; 024-360 2428/2429; default 2100/-"},
    {24, "024-965 2120/2121; 024-966 2122/2123; 024-969 2210/2211; default 2119/-"},
    {25, "016-920 2376/2377; 016-921 2378/2379; 016-922 2380/2381; default 2375/-"},
    {32,
     "093-423 2136/-; 093-424 2137/-; 093-425 2138/-; 093-426 2139/-; 010-421 2140/-; "
     "094-422 2141/-; 091-402 2142/-; default 2135/-"},
    {33,
     "093-930 2065/2066; 093-931 2067/2068; 093-932 2069/2070; 093-933 2071/2072; "
     "default 2135/-"},
    {34, "092-310 2053/2054; default 2052/-"},
};

// One detail entry after ParseDetails. The entries sit back to back in the table in this order,
// and the defaults entry, whose code is empty, must come last, because readers of the table stop
// at the first code that starts with zero.
struct ExpectedDetail {
    std::string code;  // empty for the closing row
    std::uint32_t message;
    // 1000 wherever the transcription says "-": the value the table must hold for an entry without
    // advice.
    std::uint32_t advice;
};

// Turns one kExpectedDetails line into its entries in order. For example, "077-300 2009/2010;
// default 2008/-" gives {"077-300", 2009, 2010} and then {"", 2008, 1000}. Each entry must hold a
// code, a space and a slash between two ids.
std::vector<ExpectedDetail> ParseDetails(const std::string& line) {
    std::vector<ExpectedDetail> out;
    std::stringstream entries(line);
    std::string entry;
    // Each entry after the first keeps the space that followed its semicolon; the >> extraction
    // below skips it.
    while (std::getline(entries, entry, ';')) {
        std::stringstream fields(entry);
        std::string code, ids;
        fields >> code >> ids;
        const std::size_t slash = ids.find('/');
        // Whatever follows the slash: a number, or "-" for no advice.
        const std::string advice = ids.substr(slash + 1);
        // "default" becomes the empty code, so it matches the all-zero code of the closing row.
        out.push_back({code == "default" ? "" : code,
                       static_cast<std::uint32_t>(std::stoul(ids.substr(0, slash))),
                       advice == "-" ? 1000u : static_cast<std::uint32_t>(std::stoul(advice))});
    }
    return out;
}

// Little-endian readers over the raw bytes, as the host reads them.
std::uint64_t Read(const std::uint8_t* p, std::size_t offset, std::size_t size) {
    // Byte i fills bits 8i to 8i+7, so the bytes 0x34, 0x12 read with size 2 give 0x1234 whatever
    // the byte order of the machine running the test.
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v |= static_cast<std::uint64_t>(p[offset + i]) << (8 * i);
    return v;
}
// Rebuilds an 8-byte address from its little-endian bytes; it matches the stored pointer only in a
// 64-bit little-endian process, which the 8-byte pointer slots of the layout already assume.
const std::uint8_t* ReadPointer(const std::uint8_t* p, std::size_t offset) {
    return reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(Read(p, offset, 8)));
}

// Rows are 56 bytes apart, so row 3 starts at byte 168. There is no bounds check: i must be
// between 0 and 38.
const std::uint8_t* RowBytes(int i) {
    return reinterpret_cast<const std::uint8_t*>(kStatusTable) + 56 * static_cast<std::size_t>(i);
}

TEST(StatusTableTest, RowsHaveTheHostLayout) {
    // 39 rows of 56 bytes make 2184 bytes. A change to the row size or the row count fails here,
    // before any offset below is trusted.
    ASSERT_EQ(sizeof(kStatusTable), 39u * 56u);
    for (const ExpectedRow& want : kExpectedRows) {
        SCOPED_TRACE("row " + std::to_string(want.index));
        const std::uint8_t* row = RowBytes(static_cast<int>(want.index));
        EXPECT_EQ(Read(row, 0, 4), want.index);
        // In memory the mask comes before the word, the reverse of ExpectedRow's field order.
        EXPECT_EQ(Read(row, 4, 4), want.mask);
        EXPECT_EQ(Read(row, 8, 2), want.word);
        // Bytes 10-11, 20-23, 36-39 and 48-55 hold nothing and must read as zero.
        EXPECT_EQ(Read(row, 10, 2), 0u);
        EXPECT_EQ(Read(row, 12, 4), want.kind);
        EXPECT_EQ(Read(row, 16, 4), want.message);
        EXPECT_EQ(Read(row, 20, 4), 0u);
        // Only a detail pointer's presence is checked here; its contents are checked in
        // DetailTablesHaveTheHostLayout.
        EXPECT_EQ(ReadPointer(row, 24) != nullptr, want.kind == 1);
        EXPECT_EQ(Read(row, 32, 2), want.severity);
        // Bytes 34-35 hold how many overlays the row has: 1 with an overlay, 0 without.
        EXPECT_EQ(Read(row, 34, 2), want.overlay_bitmap != 0 ? 1u : 0u);
        EXPECT_EQ(Read(row, 36, 4), 0u);
        EXPECT_EQ(ReadPointer(row, 40) != nullptr, want.overlay_bitmap != 0);
        EXPECT_EQ(Read(row, 48, 8), 0u);
        // The pop-up class is not among the row's bytes; it is checked through PopupClass instead.
        EXPECT_EQ(PopupClass(static_cast<int>(want.index)), want.popup);
    }
}

TEST(StatusTableTest, DetailTablesHaveTheHostLayout) {
    for (const ExpectedRow& want : kExpectedRows) {
        // Only kind-1 rows have detail tables; the map has no entries for any other row.
        if (want.kind != 1) continue;
        SCOPED_TRACE("row " + std::to_string(want.index));
        const auto line = kExpectedDetails.find(static_cast<int>(want.index));
        // ASSERT, so a kind-1 row missing from the transcription stops this row instead of
        // dereferencing end().
        ASSERT_NE(line, kExpectedDetails.end());
        const std::vector<ExpectedDetail> expected = ParseDetails(line->second);

        const std::uint8_t* detail = ReadPointer(RowBytes(static_cast<int>(want.index)), 24);
        ASSERT_NE(detail, nullptr);
        // Each entry takes 40 bytes: the code in bytes 0-31, the message id in 32-35 and the
        // advice id in 36-39. Only as many entries as the transcription lists are read.
        for (const ExpectedDetail& e : expected) {
            SCOPED_TRACE(e.code.empty() ? "defaults" : e.code);
            // Bytes 0-31: the code in UTF-16, its terminator, zeros to the end.
            for (std::size_t c = 0; c < 16; ++c) {
                const char16_t have = static_cast<char16_t>(Read(detail, 2 * c, 2));
                // The expected codes are ASCII, so each char widens to one UTF-16 unit. "016-316"
                // fills units 0-6, and units 7-15 must be zero; the defaults entry is zero in all
                // 16 units.
                const char16_t need = c < e.code.size() ? static_cast<char16_t>(e.code[c]) : 0;
                // ASSERT ends the entry at its first wrong unit rather than reporting up to 16
                // follow-on mismatches.
                ASSERT_EQ(have, need) << "character " << c;
            }
            EXPECT_EQ(Read(detail, 32, 4), e.message);
            EXPECT_EQ(Read(detail, 36, 4), e.advice);
            // Moves on to the next 40-byte entry; the pointer is never checked against the table's
            // end, so the transcription must not list more entries than the table holds.
            detail += 40;
        }
    }
}

TEST(StatusTableTest, OverlaysHaveTheHostLayout) {
    // Drawn for the configurations (1,1,0), (1,1,1), (2,1,0), (2,1,1), then (0,0,0).
    const std::uint8_t configs[16] = {1, 1, 0, 1, 1, 1, 2, 1, 0, 2, 1, 1, 0, 0, 0, 0};
    for (const ExpectedRow& want : kExpectedRows) {
        if (want.overlay_bitmap == 0) continue;
        SCOPED_TRACE("row " + std::to_string(want.index));
        const std::uint8_t* overlay = ReadPointer(RowBytes(static_cast<int>(want.index)), 40);
        ASSERT_NE(overlay, nullptr);
        // Overlay layout: bitmap id in bytes 0-1, two zero bytes, x in 4-7, y in 8-11, then the 16
        // configuration bytes in 12-27.
        EXPECT_EQ(Read(overlay, 0, 2), want.overlay_bitmap);
        EXPECT_EQ(Read(overlay, 2, 2), 0u);
        // The signed cast keeps a negative coordinate comparable; here every overlay is at 131,
        // 44.
        EXPECT_EQ(static_cast<std::int32_t>(Read(overlay, 4, 4)), want.overlay_x);
        EXPECT_EQ(static_cast<std::int32_t>(Read(overlay, 8, 4)), want.overlay_y);
        EXPECT_EQ(std::memcmp(overlay + 12, configs, 16), 0);
    }
}

// Every string the table, the decoding and the tabs name is there in each
// language: a missing one would leave the host or the window with an empty text.
TEST(StatusStringsTest, EveryNamedStringExistsInEveryLanguage) {
    // The ids named directly; the loops below add every id the table and the paper-name lookups
    // can produce, and the set keeps each id only once.
    std::set<std::uint32_t> ids = {1001,
                                   1002,
                                   1003,
                                   ids::str::kUnknown,
                                   ids::str::kReplaceTonerForColour,
                                   ids::str::kConsumablesLow,
                                   ids::str::kPrintingColourOut};
    for (const StatusRow& row : kStatusTable) {
        // A zero message means the row has no text of its own.
        if (row.message != 0) ids.insert(row.message);
        // The null test skips rows without details. For any other row the walk ends only at the
        // break, on the entry whose code starts with zero, so the strings of that defaults entry
        // are collected before the loop stops.
        for (const DetailRow* d = row.details; d != nullptr; ++d) {
            ids.insert(d->message);
            // kNoAdvice names no string, so it is not looked up.
            if (d->advice != kNoAdvice) ids.insert(d->advice);
            if (d->code[0] == 0) break;
        }
    }
    // Every 16-bit paper-size code with each of the two second arguments, so whatever id the
    // mapping returns for any input, including its fallback, is covered.
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        ids.insert(PaperSizeNameId(static_cast<std::uint16_t>(code), 0));
        ids.insert(PaperSizeNameId(static_cast<std::uint16_t>(code), 2));
    }
    // Every 8-bit paper-type code.
    for (std::uint32_t code = 0; code <= 0xFF; ++code)
        ids.insert(PaperTypeNameId(static_cast<std::uint8_t>(code)));

    // Each collected id in each language; one failure names both the id and the language.
    for (const res::LanguageInfo& lang : res::kLanguages)
        for (std::uint32_t id : ids)
            EXPECT_TRUE(res::FindString("statuswnd", lang.id, id).has_value())
                << "string " << id << " in " << lang.id;
}

}  // namespace
}  // namespace ov::sw
