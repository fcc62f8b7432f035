// The command line: which queue or model, and the tab and page to show first.

#include "tool/shell/command_line.h"

#include <gtest/gtest.h>

#include "platform/text/text.h"

namespace ov::shell {
namespace {

TEST(CommandLineTest, StartRequests) {
    const struct {
        std::u16string_view line;
        StartMode mode;
        std::u16string_view printer;
        std::u16string_view model;
        int tab;
        int page;
    } cases[] = {
        {u"/P:Office Printer", StartMode::Printer, u"Office Printer", u"", -1, -1},
        {u"/p:Office Printer", StartMode::Printer, u"Office Printer", u"", -1, -1},
        // The name runs to the end of the line: "/T:" is part of it.
        {u"/P:Office Printer /T:1", StartMode::Printer, u"Office Printer /T:1", u"", -1, -1},
        // "/P:" anywhere selects the queue form; the name is still the line
        // after its first three characters.
        {u"/G:Model X /P:Lab", StartMode::Printer, u"Model X /P:Lab", u"", -1, -1},
        {u"/G:Model X /T:1 /D:110", StartMode::Model, u"", u"Model X", 1, 110},
        {u"/g:Model X /t:2 /d:110", StartMode::Model, u"", u"Model X", 2, 110},
        // Values keep their case; options come in any order.
        {u"/D:111 /G:model x", StartMode::Model, u"", u"model x", -1, 111},
        // Trailing blanks of a value go, and the number converts normally.
        {u"/G:Model X /T:1   ", StartMode::Model, u"", u"Model X", 1, -1},
        {u"/G:Model X   /T:2\t", StartMode::Model, u"", u"Model X", 2, -1},
        // A value runs to the next " /": a "/" inside a value stays.
        {u"/G:Model/X /T:1", StartMode::Model, u"", u"Model/X", 1, -1},
        // Non-numeric and empty values.
        {u"/G:Model X /D:abc", StartMode::Model, u"", u"Model X", -1, 0},
        {u"/G:Model X /T: /D:", StartMode::Model, u"", u"Model X", -1, -1},
        {u"/G:Model X /T:0", StartMode::Model, u"", u"Model X", 0, -1},
        {u"/G:", StartMode::Model, u"", u"", -1, -1},
        // Neither form: nothing to do.
        {u"", StartMode::None, u"", u"", -1, -1},
        {u"/T:1", StartMode::None, u"", u"", -1, -1},
        {u"/T:1 /D:110", StartMode::None, u"", u"", -1, -1},
        {u"Office Printer", StartMode::None, u"", u"", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.line));
        const StartRequest r = ParseCommandLine(c.line);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.printer, c.printer);
        EXPECT_EQ(r.model, c.model);
        EXPECT_EQ(r.initial_tab, c.tab);
        EXPECT_EQ(r.initial_page, c.page);
    }
}

TEST(CommandLineTest, ForwardedRequests) {
    const struct {
        std::u16string_view line;
        bool applies;
        int tab;
        int page;
    } cases[] = {
        {u"/G:Model X /T:1 /D:110", true, 1, 110},
        {u"/g:model x /t:0", true, 0, 0},  // any tab, 0 included; no page
        {u"/G:Model X /T:2 /D:xyz", true, 2, 0},
        {u"/G:Model X /T:7", true, 7, 0},  // the receiver keeps its tab then
        {u"/G:Model X /D:110", false, 0, 0},
        {u"/G:Model X /T:  ", false, 0, 0},
        {u"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.line));
        const auto f = ParseForwardedCommandLine(c.line);
        ASSERT_EQ(f.has_value(), c.applies);
        if (!f) continue;
        EXPECT_EQ(f->tab, c.tab);
        EXPECT_EQ(f->page, c.page);
    }
}

TEST(CommandLineTest, ArgumentsJoinWithSingleBlanks) {
    const char* split[] = {"ovtb27z", "/P:Office", "Printer"};
    EXPECT_EQ(JoinArguments(3, split), u"/P:Office Printer");
    const char* quoted[] = {"vantrel", "/P:Büro Drucker"};
    EXPECT_EQ(JoinArguments(2, quoted), u"/P:Büro Drucker");
    const char* none[] = {"ovtb27z"};
    EXPECT_EQ(JoinArguments(1, none), u"");
}

}  // namespace
}  // namespace ov::shell
