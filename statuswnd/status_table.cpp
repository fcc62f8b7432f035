#include "statuswnd/status_table.h"

namespace ov::sw {
namespace {

constexpr std::uint32_t N = kNoAdvice;

// Detail tables, one per kind-1 row; the closing row holds the defaults.
constexpr DetailRow kDetails7[] = {
    {u"016-316", 2175, 2176}, {u"016-318", 2177, 2178}, {u"004-310", 2212, 2213},
    {u"004-311", 2214, 2215}, {u"010-377", 2216, 2217}, {u"009-360", 2218, 2219},
    {u"009-361", 2253, 2254}, {u"009-362", 2255, 2256}, {u"009-363", 2257, 2258},
    {u"016-404", 2259, 2260}, {u"016-405", 2259, 2260}, {u"016-520", 2259, 2260},
    {u"016-521", 2259, 2260}, {u"016-522", 2259, 2260}, {u"016-523", 2259, 2260},
    {u"016-524", 2259, 2260}, {u"016-527", 2259, 2260}, {u"016-541", 2259, 2260},
    {u"016-542", 2259, 2260}, {u"016-543", 2259, 2260}, {u"016-930", 2261, 2262},
    {u"016-931", 2263, 2264}, {u"077-217", 2214, 2215}, {u"016-791", 2179, 2180},
    {u"", 2006, 2007},
};
constexpr DetailRow kDetails8[] = {
    {u"077-300", 2009, 2010},
    {u"077-301", 2011, 2012},
    {u"", 2008, N},
};
constexpr DetailRow kDetails9[] = {
    {u"042-700", 2196, 2197},
    {u"142-700", 2196, N},
    {u"", 2195, N},
};
constexpr DetailRow kDetails10[] = {
    {u"093-970", 2014, 2015}, {u"093-971", 2016, 2017}, {u"093-972", 2018, 2019},
    {u"093-973", 2020, 2021}, {u"010-317", 2022, 2023}, {u"091-972", 2026, 2027},
    {u"", 2013, N},
};
constexpr DetailRow kDetails11[] = {
    {u"093-960", 2029, 2030}, {u"093-961", 2031, 2032}, {u"093-962", 2033, 2034},
    {u"093-963", 2035, 2036}, {u"093-965", 2041, 2042}, {u"", 2028, N},
};
constexpr DetailRow kDetails12[] = {
    {u"091-912", 2147, 2148},
    {u"", 2043, N},
};
// Also the table of row 34.
constexpr DetailRow kDetails13[] = {
    {u"092-310", 2053, 2054},
    {u"", 2052, N},
};
constexpr DetailRow kDetails14[] = {
    {u"077-900", 2056, 2057}, {u"077-901", 2058, 2059}, {u"071-100", 2062, 2063},
    {u"077-100", 2157, 2158}, {u"075-101", 2159, 2160}, {u"075-102", 2185, 2186},
    {u"077-101", 2187, 2188}, {u"077-102", 2189, 2190}, {u"077-103", 2191, 2192},
    {u"077-104", 2398, 2399}, {u"077-105", 2400, 2401}, {u"077-106", 2402, 2403},
    {u"077-107", 2404, 2405}, {u"077-108", 2406, 2407}, {u"077-907", 2408, 2409},
    {u"072-908", 2410, 2411}, {u"072-101", 2412, 2413}, {u"072-100", 2414, 2415},
    {u"075-922", 2422, 2423}, {u"075-923", 2424, 2425}, {u"", 2055, N},
};
constexpr DetailRow kDetails15[] = {
    {u"093-930", 2065, 2066}, {u"093-931", 2067, 2068}, {u"093-932", 2069, 2070},
    {u"093-933", 2071, 2072}, {u"010-351", 2073, 2074}, {u"094-911", 2075, 2076},
    {u"091-935", 2077, 2078}, {u"093-919", 2149, 2150}, {u"093-920", 2151, 2152},
    {u"093-921", 2153, 2154}, {u"093-922", 2155, 2156}, {u"", 2064, N},
};
constexpr DetailRow kDetails16[] = {
    {u"093-934", 2167, 2168}, {u"093-935", 2169, 2170}, {u"093-936", 2171, 2172},
    {u"093-937", 2173, 2174}, {u"", 2166, N},
};
constexpr DetailRow kDetails17[] = {
    {u"024-965", 2220, 2221},
    {u"024-966", 2222, 2223},
    {u"024-969", 2224, 2225},
    {u"", 2079, N},
};
constexpr DetailRow kDetails18[] = {
    {u"024-910", 2081, 2082},
    {u"024-911", 2083, 2084},
    {u"024-914", 2198, 2199},
    {u"", 2080, N},
};
constexpr DetailRow kDetails19[] = {
    {u"016-700", 2086, 2087},
    {u"", 2085, N},
};
constexpr DetailRow kDetails20[] = {
    {u"016-980", 2208, 2209},
    {u"016-981", 2426, 2427},
    {u"", 2207, N},
};
constexpr DetailRow kDetails21[] = {
    {u"016-720", 2089, 2090},
    {u"016-799", 2091, 2092},
    {u"", 2088, N},
};
constexpr DetailRow kDetails22[] = {
    {u"016-757", 2094, 2095}, {u"016-758", 2096, 2097}, {u"016-759", 2098, 2099},
    {u"016-756", 2341, 2342}, {u"016-531", 2094, 2095}, {u"016-532", 2094, 2095},
    {u"016-533", 2094, 2095}, {u"016-534", 2094, 2095}, {u"016-535", 2094, 2095},
    {u"016-536", 2094, 2095}, {u"", 2093, N},
};
constexpr DetailRow kDetails23[] = {
    {u"016-383", 2101, 2102}, {u"016-384", 2103, 2104}, {u"016-385", 2105, 2106},
    {u"016-386", 2107, 2108}, {u"016-387", 2109, 2110}, {u"016-388", 2111, 2112},
    {u"016-391", 2117, 2118}, {u"016-392", 2181, 2182}, {u"016-393", 2183, 2184},
    {u"016-394", 2343, 2344}, {u"024-360", 2428, 2429}, {u"", 2100, N},
};
constexpr DetailRow kDetails24[] = {
    {u"024-965", 2120, 2121},
    {u"024-966", 2122, 2123},
    {u"024-969", 2210, 2211},
    {u"", 2119, N},
};
constexpr DetailRow kDetails25[] = {
    {u"016-920", 2376, 2377},
    {u"016-921", 2378, 2379},
    {u"016-922", 2380, 2381},
    {u"", 2375, N},
};
constexpr DetailRow kDetails32[] = {
    {u"093-423", 2136, N}, {u"093-424", 2137, N}, {u"093-425", 2138, N}, {u"093-426", 2139, N},
    {u"010-421", 2140, N}, {u"094-422", 2141, N}, {u"091-402", 2142, N}, {u"", 2135, N},
};
constexpr DetailRow kDetails33[] = {
    {u"093-930", 2065, 2066}, {u"093-931", 2067, 2068}, {u"093-932", 2069, 2070},
    {u"093-933", 2071, 2072}, {u"", 2135, N},
};

// Both overlays are drawn for the four picture configurations (1,1,0),
// (1,1,1), (2,1,0) and (2,1,1).
#define OV_ALL_CONFIGS \
    { 1, 1, 0, 1, 1, 1, 2, 1, 0, 2, 1, 1, 0, 0, 0, 0 }
constexpr PictureOverlay kOffline[] = {{10302, 0, 131, 44, OV_ALL_CONFIGS}};
constexpr PictureOverlay kError[] = {{10301, 0, 131, 44, OV_ALL_CONFIGS}};
#undef OV_ALL_CONFIGS

constexpr StatusRow Message(std::uint32_t index, std::uint16_t word, std::uint32_t mask,
                            std::uint32_t message, std::uint16_t severity,
                            const PictureOverlay* overlay) {
    return {index,   mask,    word,    0,        kKindMessage,
            message, 0,       nullptr, severity, static_cast<std::uint16_t>(overlay ? 1 : 0),
            0,       overlay, 0};
}

constexpr StatusRow Detail(std::uint32_t index, std::uint16_t word, std::uint32_t mask,
                           const DetailRow* details, std::uint16_t severity,
                           const PictureOverlay* overlay) {
    return {index, mask,    word,    0,        kKindDetail,
            0,     0,       details, severity, static_cast<std::uint16_t>(overlay ? 1 : 0),
            0,     overlay, 0};
}

constexpr std::uint16_t E = kSeverityError;
constexpr std::uint16_t W = kSeverityWarning;
constexpr std::uint16_t I = kSeverityNoInformation;
constexpr std::uint16_t R = kSeverityNormal;

}  // namespace

// The row order is the priority: the first row whose bit is set wins.
extern constinit const StatusRow kStatusTable[kStatusRowCount] = {
    Message(0, 0, 0x0, 0, R, nullptr),
    Message(1, 2, 0x1000, 2000, I, kOffline),
    Message(2, 2, 0x400, 2001, I, kOffline),
    Message(3, 2, 0x200, 2002, I, kOffline),
    Message(4, 6, 0x4, 2003, I, nullptr),
    Message(5, 2, 0x100, 2004, W, kOffline),
    Message(6, 2, 0x10000, 2146, W, kOffline),
    Detail(7, 2, 0x80, kDetails7, E, kError),
    Detail(8, 3, 0x8000, kDetails8, E, nullptr),
    Detail(9, 1, 0x200, kDetails9, E, kOffline),
    Detail(10, 3, 0x2000, kDetails10, E, nullptr),
    Detail(11, 1, 0x8000, kDetails11, E, nullptr),
    Detail(12, 1, 0x4000, kDetails12, E, nullptr),
    Detail(13, 1, 0x20, kDetails13, E, kOffline),
    Detail(14, 3, 0x10000, kDetails14, E, nullptr),
    Detail(15, 3, 0x4000, kDetails15, E, nullptr),
    Detail(16, 2, 0x200000, kDetails16, E, nullptr),
    Detail(17, 3, 0x4000000, kDetails17, E, nullptr),
    Detail(18, 3, 0x40000, kDetails18, E, nullptr),
    Detail(19, 3, 0x200000, kDetails19, E, kOffline),
    Detail(20, 1, 0x1000, kDetails20, E, kOffline),
    Detail(21, 1, 0x2000, kDetails21, E, kOffline),
    Detail(22, 1, 0x40, kDetails22, E, kOffline),
    Detail(23, 3, 0x8000000, kDetails23, E, kOffline),
    Detail(24, 3, 0x800000, kDetails24, E, nullptr),
    Detail(25, 2, 0x20000, kDetails25, E, kOffline),
    Message(26, 3, 0x1000, 2127, E, kOffline),
    Message(27, 6, 0x2, 2128, W, kOffline),
    Message(28, 3, 0x10, 2130, R, nullptr),
    Message(29, 3, 0x8, 2131, R, nullptr),
    Message(30, 4, 0x1, 2133, W, kOffline),
    Message(31, 4, 0x2, 2134, R, nullptr),
    Detail(32, 3, 0x2, kDetails32, W, nullptr),
    Detail(33, 3, 0x20000, kDetails33, W, nullptr),
    Detail(34, 1, 0x100, kDetails13, W, kOffline),
    Message(35, 3, 0x40, 2143, R, nullptr),
    Message(36, 3, 0x1, 2144, R, nullptr),
    Message(37, 2, 0x800, 2145, I, nullptr),
    Message(38, 3, 0x0, 2999, I, kOffline),
};

extern constinit const std::array<std::uint16_t, kStatusRowCount> kPopupClass = {
    0, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1, 3, 3,
};

}  // namespace ov::sw
