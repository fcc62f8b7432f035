/*
 * Checks how ParseReply splits printer replies into key and value entries, and how PjlMessage
 * wraps commands and gathers replies over several reads. Each reply block is a header line, an
 * optional body and a form feed. The tests pin which blocks count as complete, what becomes the
 * key and the value, and when nothing is appended. The PjlMessage tests then run the same parser
 * through SetReply, whose second argument chooses between starting over and adding to the entries
 * already held.
 */
#include "tool/link/pjl_reply.h"

#include <gtest/gtest.h>

#include "tool/link/pjl_message.h"

namespace ov::link {
namespace {

using namespace std::string_literals;

TEST(ParseReplyTest, OneDinquireBlock) {
    ReplyList list;
    // The key keeps the header's line end, while the body loses the line end before the form feed,
    // so the body "15\r\n" becomes the value "15".
    ASSERT_TRUE(ParseReply(u"@PJL DINQUIRE TIMEOUT\r\n15\r\n\f", list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (ReplyEntry{u"@PJL DINQUIRE TIMEOUT\r\n", u"15"}));
}

TEST(ParseReplyTest, KeysValuesAndHeaderValues) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<ReplyEntry> entries;
    };
    // In the two cases with = in the header, the key is the header up to the first =, without its
    // line end. The value is the body when there is one; otherwise it is the rest of the header
    // after that =, including its line end, as in ENGLISH=X\r\n.
    const Case cases[] = {
        {"multi-line body keeps inner line ends",
         u"@PJL INFO IWADEVICE\r\nSERVICETAG=ABC\r\nFWVER=201303270000\r\n\f",
         {{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG=ABC\r\nFWVER=201303270000"}}},
        {"header with = splits at the first one; empty body takes the rest",
         u"@PJL DINQUIRE LANG=ENGLISH=X\r\n\r\n\f",
         {{u"@PJL DINQUIRE LANG", u"ENGLISH=X\r\n"}}},
        {"header with = and a body: the body wins",
         u"@PJL DINQUIRE LANG=ENGLISH\r\nFRENCH\r\n\f",
         {{u"@PJL DINQUIRE LANG", u"FRENCH"}}},
        {"empty body without = gives an empty value",
         u"@PJL INFO IWAOPTIONS\r\n\r\n\f",
         {{u"@PJL INFO IWAOPTIONS\r\n", u""}}},
        {"header line directly followed by the form feed",
         u"@PJL INFO IWAOPTIONS\r\n\f",
         {{u"@PJL INFO IWAOPTIONS\r\n", u""}}},
        {"body without the line end before the form feed is kept whole",
         u"@PJL INFO X\r\nA=1\f",
         {{u"@PJL INFO X\r\n", u"A=1"}}},
        {"two blocks in order, trailing text ignored",
         u"@PJL DINQUIRE A\r\n1\r\n\f@PJL DINQUIRE B\r\n2\r\n\f\r\n",
         {{u"@PJL DINQUIRE A\r\n", u"1"}, {u"@PJL DINQUIRE B\r\n", u"2"}}},
        {"NUL and high characters are ordinary text",
         u"@PJL INFO \u00e9\r\nA=\0\u20ac\r\n\f"s,
         {{u"@PJL INFO \u00e9\r\n", u"A=\0\u20ac"s}}},
    };
    for (const auto& c : cases) {
        ReplyList list;
        EXPECT_TRUE(ParseReply(c.text, list)) << c.name;
        // ReplyList is compared through a vector built from its iterators, so the order of the
        // entries matters as well as their content.
        EXPECT_EQ(std::vector<ReplyEntry>(list.begin(), list.end()), c.entries) << c.name;
    }
}

TEST(ParseReplyTest, IncompleteReplies) {
    // Each text fails for its own reason: no text yet, a header without a line end, a block
    // without its form feed, or a body of ? (an unknown variable). A ? in the middle block fails
    // the whole reply even though blocks A and C are whole, and stray control characters have no
    // header at all.
    const std::u16string cases[] = {
        u"",
        u"@PJL DINQUIRE TIMEOUT",             // no line end yet
        u"@PJL DINQUIRE TIMEOUT\r\n15\r\n",   // first block without its form feed
        u"@PJL DINQUIRE TIMEOUT\r\n?\r\n\f",  // unknown variable
        u"@PJL DINQUIRE A\r\n1\r\n\f@PJL DINQUIRE B\r\n?\r\n\f@PJL DINQUIRE C\r\n3\r\n\f",
        u"\r",
        u"\f\f\f",
    };
    for (const auto& text : cases) {
        ReplyList list;
        // An entry is added first, so the check below shows that a failed parse leaves the list as
        // it was rather than clearing it or adding part of the reply.
        list.Append(ReplyEntry{u"before", u"kept"});
        EXPECT_FALSE(ParseReply(text, list)) << text.size();
        EXPECT_EQ(list.size(), 1u) << "an incomplete reply appends nothing";
    }
}

TEST(ParseReplyTest, PartialLaterBlockLeavesEarlierBlocksComplete) {
    ReplyList list;
    // Unlike a ? block, a later block that is still missing its form feed does not fail the parse.
    // The complete block A is taken and B is left for a later read.
    EXPECT_TRUE(ParseReply(u"@PJL DINQUIRE A\r\n1\r\n\f@PJL DINQUIRE B\r\n2", list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].key, u"@PJL DINQUIRE A\r\n");
}

TEST(ParseReplyTest, FindIgnoresCaseAndTakesTheFirst) {
    ReplyList list;
    // The two headers differ only in case, which shows that Find matches without regard to case
    // and returns the earlier entry.
    ASSERT_TRUE(ParseReply(u"@PJL INFO X\r\n1\r\n\f@pjl info x\r\n2\r\n\f", list));
    ASSERT_NE(list.Find(u"@PJL INFO X\r\n"), nullptr);
    EXPECT_EQ(list.Find(u"@PJL INFO X\r\n")->value, u"1");
    EXPECT_EQ(list.Find(u"@PJL INFO X"), nullptr) << "the key includes the line end";
}

TEST(ParseReplyTest, LargeReplyWithoutFormFeedIsBounded) {
    // 3u << 20 is 3,145,728 characters of body after the header. Without the form feed the parse
    // fails; with it, the whole body comes back as the value, so no size limit cuts it short.
    std::u16string big(3u << 20, u'A');
    big.insert(0, u"@PJL INFO X\r\n");
    ReplyList list;
    EXPECT_FALSE(ParseReply(big, list));
    big += u"\r\n\f";
    EXPECT_TRUE(ParseReply(big, list));
    EXPECT_EQ(list[0].value.size(), 3u << 20);
}

TEST(PjlMessageTest, FramingLengths) {
    PjlMessage m;
    const std::u16string reboot = m.Frame(u"@PJL REBOOT\r\n");
    // 31 is the 13 characters of the command plus 9 for each copy of kUel, one placed before it
    // and one after.
    EXPECT_EQ(reboot.size(), 31u);
    EXPECT_EQ(reboot, u"\x1b%-12345X@PJL REBOOT\r\n\x1b%-12345X");
    // Frame also stores the command and the framed text, which Command and Framed return
    // afterwards.
    EXPECT_EQ(m.Command(), u"@PJL REBOOT\r\n");
    EXPECT_EQ(m.Framed(), reboot);

    // The 21 command characters plus 18 of framing give 39.
    EXPECT_EQ(m.Frame(u"@PJL INFO IWADEVICE\r\n").size(), 39u);
    EXPECT_EQ(m.Frame(u""), u"\x1b%-12345X\x1b%-12345X");
    const std::u16string three = u"@PJL INFO A\r\n@PJL INFO B\r\n@PJL INFO C\r\n";
    EXPECT_EQ(m.Frame(three), std::u16string(kUel) + three + std::u16string(kUel));
}

TEST(PjlMessageTest, SetReplyClearsAppendsAndReplaces) {
    PjlMessage m;
    // The first call clears and the second appends, so both entries stay while ReplyText holds
    // only the latest text.
    EXPECT_TRUE(m.SetReply(u"@PJL DINQUIRE A\r\n1\r\n\f", true));
    EXPECT_TRUE(m.SetReply(u"@PJL DINQUIRE B\r\n2\r\n\f", false));
    EXPECT_EQ(m.Entries().size(), 2u);
    EXPECT_EQ(m.ReplyText(), u"@PJL DINQUIRE B\r\n2\r\n\f");
    // Clearing happens even when the new text is incomplete, so entries and text are both emptied.
    EXPECT_FALSE(m.SetReply(u"", true));
    EXPECT_TRUE(m.Entries().empty());
    EXPECT_TRUE(m.ReplyText().empty());
}

// The status service hands back everything sent since the request, so each
// later read repeats what was taken already; reads that return only the new
// reply append as they are.
TEST(PjlMessageTest, AppendingTakesEachBlockOnce) {
    constexpr std::u16string_view kA = u"@PJL DINQUIRE A\r\n1\r\n\f";
    constexpr std::u16string_view kB = u"@PJL DINQUIRE B\r\n2\r\n\f";
    constexpr std::u16string_view kC = u"@PJL DINQUIRE C\r\n3\r\n\f";
    const std::u16string a(kA), b(kB), c(kC);
    struct Case {
        const char* name;
        std::vector<std::u16string> reads;  // the first clears, the others append
        std::vector<bool> complete;
        std::vector<std::u16string> keys;  // of the entries at the end
    };
    // In "nothing new" the second read repeats A and B, so no new block is taken and SetReply
    // returns false. In "first read ends inside a block" the first read is already complete
    // because A is whole, and the second read takes only B.
    const Case cases[] = {
        {"accumulated",
         {a, a + b, a + b + c},
         {true, true, true},
         {u"@PJL DINQUIRE A\r\n", u"@PJL DINQUIRE B\r\n", u"@PJL DINQUIRE C\r\n"}},
        {"nothing new",
         {a + b, a + b},
         {true, false},
         {u"@PJL DINQUIRE A\r\n", u"@PJL DINQUIRE B\r\n"}},
        {"new block still arriving",
         {a, a + b.substr(0, 10), a + b},
         {true, false, true},
         {u"@PJL DINQUIRE A\r\n", u"@PJL DINQUIRE B\r\n"}},
        {"first read ends inside a block",
         {a + b.substr(0, 10), a + b},
         {true, true},
         {u"@PJL DINQUIRE A\r\n", u"@PJL DINQUIRE B\r\n"}},
        {"separate replies",
         {a, b, c},
         {true, true, true},
         {u"@PJL DINQUIRE A\r\n", u"@PJL DINQUIRE B\r\n", u"@PJL DINQUIRE C\r\n"}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        PjlMessage m;
        // Only read 0 passes true, so each later read adds to the entries the message already
        // holds.
        for (std::size_t i = 0; i < t.reads.size(); ++i)
            EXPECT_EQ(m.SetReply(t.reads[i], i == 0), t.complete[i]) << "read " << i;
        std::vector<std::u16string> keys;
        for (const auto& e : m.Entries())
            keys.push_back(e.key);
        EXPECT_EQ(keys, t.keys);
        // ReplyText reflects the last read, whether or not that read brought a new block.
        EXPECT_EQ(m.ReplyText(), t.reads.back());
    }
    // Clearing forgets what was taken: the same text counts again.
    PjlMessage m;
    EXPECT_TRUE(m.SetReply(a, true));
    // Passing true again clears the earlier entry, so the same text is taken once more and one
    // entry remains.
    EXPECT_TRUE(m.SetReply(a, true));
    EXPECT_EQ(m.Entries().size(), 1u);
}

}  // namespace
}  // namespace ov::link
