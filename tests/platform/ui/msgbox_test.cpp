// Message boxes: the headless line, default buttons and scripted answers.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/ui/msgbox.h"
#include "tests/platform/ui/testing/harness.h"

namespace ov::ui {
namespace {

// The headless line reads "MessageBox[caption|icon]: text". The icon kind comes from the MB_ICON
// flag, or "none" without one. Every line break becomes the two characters backslash-n, and UTF-16
// text comes out as UTF-8. For example, "a\r\nb\nc\n" gives "a\\nb\\nc\\n", where the \r\n pair
// yields one escape, not two.
TEST(MessageBoxTest, HeadlessLineShowsCaptionIconAndOneLineOfText) {
    struct Case {
        std::u16string text;
        UINT flags;
        std::string line;
    };
    const Case cases[] = {
        {u"Supported printers are not installed in the system.", MB_ICONWARNING,
         "MessageBox[Vantrel|warning]: Supported printers are not installed in the system."},
        {u"Restart printer for new settings to take effect.\rDo you want to restart printer?",
         MB_YESNO | MB_ICONQUESTION,
         "MessageBox[Vantrel|question]: Restart printer for new settings to take "
         "effect.\\nDo you want to restart printer?"},
        {u"a\r\nb\nc\n", MB_ICONERROR, "MessageBox[Vantrel|error]: a\\nb\\nc\\n"},
        {u"Done.", MB_ICONINFORMATION, "MessageBox[Vantrel|information]: Done."},
        {u"\u00c9t\u00e9", MB_OK, "MessageBox[Vantrel|none]: \xc3\x89t\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(msgbox::HeadlessLine(c.text, u"Vantrel", c.flags), c.line);
}

// Without an MB_DEFBUTTONn flag, the first button is the answer. A default number beyond the
// buttons the box has falls back to the first one, so Yes/No with MB_DEFBUTTON3 answers IDYES.
TEST(MessageBoxTest, DefaultButtons) {
    struct Case {
        UINT flags;
        int answer;
    };
    for (const auto& c :
         {Case{MB_OK, IDOK}, Case{MB_OKCANCEL, IDOK}, Case{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
          Case{MB_YESNO, IDYES}, Case{MB_YESNO | MB_DEFBUTTON2, IDNO},
          Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
          Case{MB_YESNO | MB_DEFBUTTON3, IDYES}})  // no third button
        EXPECT_EQ(msgbox::DefaultAnswer(c.flags), c.answer) << c.flags;
}

// Answers are taken in this order: first those queued by AnswerNextBoxes, then the comma-separated
// OV_UI_ANSWERS entries (spaces and case ignored), then the box's default. An answer that is not
// one of the box's buttons is used up but yields the default instead.
TEST(MessageBoxTest, ScriptedAnswersComeFirstThenTheEnvironmentThenTheDefault) {
    testing::UiTestScope scope;
    ::setenv("OV_UI_ANSWERS", "no, Cancel ,bogus,yes", 1);
    // This comes after setenv, so the environment list consumed below is the one just set.
    msgbox::ResetForTesting();
    testing::AnswerNextBoxes({IDOK, IDYES});
    ::testing::internal::CaptureStderr();
    std::vector<int> answers;
    answers.push_back(MessageBox(0, u"1", u"T", MB_OKCANCEL | MB_DEFBUTTON2));  // script: OK
    answers.push_back(MessageBox(0, u"2", u"T", MB_OK));           // script: yes, not a button
    answers.push_back(MessageBox(0, u"3", u"T", MB_YESNO));        // env: no
    answers.push_back(MessageBox(0, u"4", u"T", MB_YESNOCANCEL));  // env: cancel
    answers.push_back(MessageBox(0, u"5", u"T", MB_YESNO | MB_DEFBUTTON2));  // env: bogus
    answers.push_back(MessageBox(0, u"6", u"T", MB_YESNO | MB_DEFBUTTON2));  // env: yes
    answers.push_back(MessageBox(0, u"7", u"T", MB_YESNO | MB_DEFBUTTON2));  // default
    std::string err = ::testing::internal::GetCapturedStderr();
    // Tracing each box: box 2 has only OK, so the scripted IDYES yields IDOK. Box 5 gets "bogus",
    // which yields its MB_DEFBUTTON2 default IDNO. Box 7 has nothing left and gets the default
    // IDNO.
    EXPECT_EQ(answers, (std::vector<int>{IDOK, IDOK, IDNO, IDCANCEL, IDNO, IDYES, IDNO}));
    // Each box writes its line whether or not it was answered by a script. Every icon reads "none"
    // because no MB_ICON flag was passed.
    EXPECT_EQ(err,
              "MessageBox[T|none]: 1\nMessageBox[T|none]: 2\nMessageBox[T|none]: 3\n"
              "MessageBox[T|none]: 4\nMessageBox[T|none]: 5\nMessageBox[T|none]: 6\n"
              "MessageBox[T|none]: 7\n");
    auto records = testing::Boxes();
    ASSERT_EQ(records.size(), 7u);
    // An answer taken from the environment counts as scripted, as box 6 shows. Only box 7, which
    // fell back to its default, is not scripted.
    EXPECT_TRUE(records[5].scripted);
    EXPECT_FALSE(records[6].scripted);
    EXPECT_EQ(records[2].text, u"3");
}

// Box 1 is given the edit child (item 5) as owner, yet afterwards it is the dialog window that
// must be enabled, and focus must be back on that same edit.
TEST(MessageBoxTest, TheOwnerIsDisabledOnlyWhileTheBoxIsUp) {
    testing::UiTestScope scope;
    auto owner = testing::DialogDriver::Create(
        "dialog 1\nsize 10 10\nstyle popup visible\ncontrol edit 5 0 0 10 10\n", nullptr);
    SetFocus(owner.Item(5));
    ::testing::internal::CaptureStderr();
    MessageBox(owner.Item(5), u"x", u"y", MB_OK);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
    EXPECT_EQ(GetFocus(), owner.Item(5));
    // An owner disabled before stays disabled.
    EnableWindow(owner.hwnd(), false);
    ::testing::internal::CaptureStderr();
    MessageBox(owner.hwnd(), u"x", u"y", MB_OK);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(IsWindowEnabled(owner.hwnd()));
}

}  // namespace
}  // namespace ov::ui
