/*
 * Tests how a PJL device-and-options reply becomes the printer information page. Device and
 * Options build the reply text, and Parse turns it into a ReplyList. HandlePrinterInfoReply fills
 * the page values, updates the shared PrinterContext and lists the window messages to post.
 * PrinterInfoRows then formats the values into labelled cells through a StringSource. The fixture
 * keeps values, context and posts across calls within a test, as a page does between replies.
 */
#include "tool/pages/printer_info.h"

#include <gtest/gtest.h>

#include "resources/vantrel_ids.h"
#include "tool/base/messages.h"
#include "tool/link/pjl_reply.h"
#include "tool/shell/ui_language.h"

namespace ov::pages {

namespace ids = res::vantrel;

namespace {

// Adapts the UI language to the StringSource interface; English loads the same id with an explicit
// language argument of 1033.
class LanguageStrings : public StringSource {
  public:
    std::u16string Text(std::uint32_t id) const override { return lang.LoadString(id); }
    std::u16string English(std::uint32_t id) const override { return lang.LoadString(id, 1033); }
    shell::UiLanguage lang;
};

// Builds a device body with every field, ending in a blank line and a form feed. ASSETNUM is
// empty, which the first test shows as an empty cell rather than dashes.
std::u16string Device(std::u16string_view type, std::u16string_view memory, std::u16string_view fw,
                      std::u16string_view tag = u"TAG42") {
    return u"@PJL INFO IWADEVICE\r\nSERVICETAG=" + std::u16string(tag) +
           u"\r\nEXPCODE=123\r\nSERIALNUM=SN9\r\nPRINTERTYPE=" + std::u16string(type) +
           u"\r\nASSETNUM=\r\nTOTALMEMORY=" + std::u16string(memory) +
           u"\r\nPROCESSER=400\r\nFWVER=" + std::u16string(fw) +
           u"\r\nNICVER=N1\r\nMCUVER=M1\r\nCOLORSPEED=20\r\nMONOSPEED=22\r\nAUTOPOWEROFF="
           u"ON\r\n\r\n\f";
}

std::u16string Options(std::u16string_view body) {
    return u"@PJL INFO IWAOPTIONS\r\n" + std::u16string(body) + u"\r\n\f";
}

link::ReplyList Parse(const std::u16string& text) {
    link::ReplyList list;
    // A reply that fails to parse counts as a test failure, but the possibly partial list is still
    // returned.
    EXPECT_TRUE(link::ParseReply(text, list));
    return list;
}

class PrinterInfoTest : public ::testing::Test {
  protected:
    LanguageStrings strings;
    vantrel::PrinterContext context;
    PrinterInfoValues values;
    std::vector<PostedMessage> posts;

    vantrel::ReplyAnswer Handle(const std::u16string& text) {
        auto list = Parse(text);
        return HandlePrinterInfoReply(&list, values, context, strings, posts);
    }
    std::u16string Cell(std::uint32_t label) {
        for (const auto& r : PrinterInfoRows(values, context, strings))
            if (r.label_id == label) return r.value;
        return u"<none>";
    }
};

TEST_F(PrinterInfoTest, ShowsTheDeviceRecord) {
    // The tag ends in an extra CRLF, so the record holds an empty line before EXPCODE; the reply
    // is still accepted and the cell shows TAG42 without line breaks.
    ASSERT_EQ(Handle(Device(u"COLOR", u"256", u"201402101200", u"TAG42\r\n") + Options(u"DUPLEX")),
              vantrel::ReplyAnswer::kAccepted);
    EXPECT_EQ(Cell(ids::str::kServiceTagNumber), u"TAG42");
    EXPECT_EQ(Cell(ids::str::kExpressServiceCode), u"123");
    EXPECT_EQ(Cell(ids::str::kPrinterType), u"Color Laser");
    // An empty field shows as an empty cell, unlike the "--" shown before any reply is accepted.
    EXPECT_EQ(Cell(ids::str::kAssetTagNumber), u"");  // empty once data was read
    EXPECT_EQ(Cell(ids::str::kMemoryCapacity), u"256 MBytes");
    EXPECT_EQ(Cell(ids::str::kProcessorSpeed), u"400 MHertz");
    EXPECT_EQ(Cell(ids::str::kColorPrintingSpeed), u"20 Pages/Minute (Max)");
    EXPECT_EQ(context.auto_power_off, u"ON");
    EXPECT_EQ(context.printer_options, u"DUPLEX");
    // Firmware 201402101200 sets the context's new-firmware flag.
    EXPECT_TRUE(context.new_firmware.load());
    EXPECT_EQ(posts, (std::vector<PostedMessage>{{vantrel::VLM_UPDATE_STATUS_TEXT, 0}}));
}

TEST_F(PrinterInfoTest, TypesMemoryAndFirmwareDates) {
    struct Case {
        std::u16string_view type, memory, fw;
        std::u16string_view shown_type, shown_memory;
        bool new_firmware;
    } cases[] = {
        {u"MONO", u"128", u"201202101200", u"Monochrome Laser", u"128 MBytes", false},
        {u"INKJET", u"", u"201402101200", u"", u"", true},
        {u"mono", u"64", u"201203011000", u"Monochrome Laser", u"64 MBytes", false},
        {u"COLOR", u"64", u"", u"Color Laser", u"64 MBytes", false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Handle(Device(c.type, c.memory, c.fw) + Options(u"")),
                  vantrel::ReplyAnswer::kAccepted);
        EXPECT_EQ(Cell(ids::str::kPrinterType), c.shown_type)
            << std::string(c.type.begin(), c.type.end());
        EXPECT_EQ(Cell(ids::str::kMemoryCapacity), c.shown_memory);
        EXPECT_EQ(context.new_firmware.load(), c.new_firmware);
    }
}

TEST_F(PrinterInfoTest, IncompleteOrMissingReplies) {
    // A null list is not treated as an error but yields kNothingToDo.
    EXPECT_EQ(HandlePrinterInfoReply(nullptr, values, context, strings, posts),
              vantrel::ReplyAnswer::kNothingToDo);
    // A device body without MONOSPEED= is not complete yet.
    std::u16string partial = u"@PJL INFO IWADEVICE\r\nSERVICETAG=X\r\n\r\n\f" + Options(u"");
    EXPECT_EQ(Handle(partial), vantrel::ReplyAnswer::kIncomplete);
    // A complete device body alone is still incomplete; the options body must arrive in the same
    // reply.
    EXPECT_EQ(Handle(Device(u"COLOR", u"1", u"")),
              vantrel::ReplyAnswer::kIncomplete);  // options missing
    // Incomplete replies leave the context untouched and the cells at "--".
    EXPECT_TRUE(context.service_tag.empty());
    EXPECT_EQ(Cell(ids::str::kMemoryCapacity), u"--");
}

TEST_F(PrinterInfoTest, FailedReadShowsDashesAndKeepsThePrinterFacts) {
    ASSERT_EQ(Handle(Device(u"COLOR", u"256", u"201402101200") + Options(u"IPV6")),
              vantrel::ReplyAnswer::kAccepted);
    // Clears only the page values; the context keeps what the accepted reply set.
    ClearPrinterInfo(values);
    for (const auto& r : PrinterInfoRows(values, context, strings))
        EXPECT_EQ(r.value, u"--") << r.label_id;
    EXPECT_EQ(context.service_tag, u"TAG42");
    EXPECT_EQ(context.printer_options, u"IPV6");
}

TEST_F(PrinterInfoTest, Ipv6HidesAndRestoresTcpIpSettingsOnce) {
    auto reply = [&](std::u16string_view options) {
        EXPECT_EQ(Handle(Device(u"COLOR", u"1", u"") + Options(options)),
                  vantrel::ReplyAnswer::kAccepted);
        return posts;
    };
    // Each message carries the text id of the list row it affects.
    const PostedMessage hide{vantrel::VLM_HIDE_PAGE_ENTRY, ids::str::kTcpIpSettings},
        show{vantrel::VLM_SHOW_PAGE_ENTRY, ids::str::kTcpIpSettings},
        status{vantrel::VLM_UPDATE_STATUS_TEXT, 0};
    // The first reply posts the status update ahead of the hide.
    EXPECT_EQ(reply(u"DUPLEX IPV6"), (std::vector<PostedMessage>{status, hide}));
    EXPECT_TRUE(context.tcpip_page_hidden.load());
    // The hidden flag is already set, so a repeated IPV6 posts nothing; the handler leaves in
    // posts only the current reply's messages.
    EXPECT_TRUE(reply(u"IPV6").empty());
    // Dropping IPV6 from the options posts a single show, and a further reply without it posts
    // nothing.
    EXPECT_EQ(reply(u"DUPLEX"), (std::vector<PostedMessage>{show}));
    EXPECT_FALSE(context.tcpip_page_hidden.load());
    EXPECT_TRUE(reply(u"DUPLEX").empty());
}

}  // namespace
}  // namespace ov::pages
