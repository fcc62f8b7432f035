// Which documentation the status window opens: the guide's page for an error
// code, the kind of a help or guide file by its extension, and the help's
// base name per language.

#include <gtest/gtest.h>

#include "statuswnd/help_topics.h"

namespace ov::sw::testing {
namespace {

TEST(HelpTopics, GuidePageForErrorCode) {
    struct Case {
        std::u16string_view code;
        std::u16string_view page;
    };
    const Case cases[] = {
        {u"077-300", u"ug_ab.htm"},
        {u"016-700", u"ug_panel_keys.htm"},
        {u"001-360", u"ug_appdx_contact.htm"},
        {u"134-211", u"ug_appdx_contact.htm"},
        {u"093-973", u"ug_mainte_toner_install.htm"},
        {u"099-999", u"ug_trbl_bsc.htm"},
        {u"", u"ug_trbl_bsc.htm"},
        {u"77-300", u"ug_trbl_bsc.htm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuidePageForError(c.code), c.page) << std::string(c.code.begin(), c.code.end());
}

TEST(HelpTopics, KindByExtension) {
    EXPECT_EQ(DocumentKindOf(u"/opt/help/OVSW27E.CHM"), DocumentKind::kPages);
    EXPECT_EQ(DocumentKindOf(u"/opt/help/OVSW27E.chm"), DocumentKind::kPages);
    EXPECT_EQ(DocumentKindOf(u"/opt/help/OVSW27E.hlp"), DocumentKind::kWholeFile);
    EXPECT_EQ(DocumentKindOf(u"/opt/guide.pdf"), DocumentKind::kNone);
    // A separator after the last dot: the name has no extension.
    EXPECT_EQ(DocumentKindOf(u"/opt/v1.CHM/guide"), DocumentKind::kNone);
    EXPECT_EQ(DocumentKindOf(u"C:\\v1.CHM\\guide"), DocumentKind::kNone);
    EXPECT_EQ(DocumentKindOf(u"guide"), DocumentKind::kNone);
}

TEST(HelpTopics, BaseNamePerLanguage) {
    EXPECT_EQ(HelpBaseName(1033), u"OVSW27E");
    EXPECT_EQ(HelpBaseName(1030), u"OVSW27DA");
    EXPECT_EQ(HelpBaseName(1053), u"OVSW27SV");
    EXPECT_EQ(HelpBaseName(2057), u"OVSW27E");
}

}  // namespace
}  // namespace ov::sw::testing
