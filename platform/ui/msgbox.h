#pragma once
// Message boxes. Every box of every module goes through MessageBox, which
// runs a nested message loop (sent messages are handled, posted ones
// dispatched) while the owner is disabled, until the box is answered.
//
// Answers. A scripted answer is used when there is one: first those queued by
// tests (ScriptAnswers), then the words of the environment variable
// OV_UI_ANSWERS ("ok", "cancel", "yes", "no", comma-separated, taken in
// order, read once per process). An answer that is not one of the box's
// buttons counts as the default button. Without a script, the headless
// implementation answers with the default button; the desktop implementation
// asks the user.
//
// The headless implementation prints exactly one line per box to stderr:
//     MessageBox[<caption>|<icon>]: <text>
// with the icon as warning, error, information, question or none, and every
// line break of the text (CR LF, CR or LF) written as the two characters \n.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace ov::ui {

// Shows a box; returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT flags);

namespace msgbox {

// What a box looked like and how it was answered.
struct Record {
    HWND owner = 0;
    std::u16string text;
    std::u16string caption;
    UINT flags = 0;
    int answer = 0;
    bool scripted = false;  // answered from a script
};

// The buttons of a box type (MB_OK ... MB_YESNOCANCEL) in order.
std::vector<int> Buttons(UINT flags);
// The default answer of a box (its default button).
int DefaultAnswer(UINT flags);
// "warning", "error", "information", "question" or "none".
const char* IconWord(UINT flags);
// The headless line for a box, without the line end.
std::string HeadlessLine(std::u16string_view text, std::u16string_view caption, UINT flags);
// Parses "ok"/"cancel"/"yes"/"no" (ASCII case ignored); 0 when unknown.
int AnswerFromWord(std::string_view word);

// The button texts of the program's language, by answer (IDOK, IDCANCEL,
// IDYES, IDNO; "&" marks the access key), for every later box of the
// process. A button without a text keeps the desktop's own.
void SetButtonTexts(std::map<int, std::u16string> texts);
// The text set for the button of `answer`; empty when none was set.
std::u16string ButtonText(int answer);

// Scripted answers (process-wide): tests, and programs that answer their
// boxes themselves, such as a command line running the pages.
void ScriptAnswers(std::vector<int> answers);
// Forgets the scripted answers not used yet.
void ClearScriptedAnswers();
// Whether the headless implementation prints its line per box (it does unless
// the program shows the boxes' texts itself).
void SetHeadlessLines(bool print);
// Every box shown since the last ClearRecords, in order.
std::vector<Record> Records();
void ClearRecords();
// Forgets scripted answers, records and the OV_UI_ANSWERS words already
// taken (the variable is read again at the next box).
void ResetForTesting();

}  // namespace msgbox
}  // namespace ov::ui
