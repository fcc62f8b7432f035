// Message boxes: the one service every module uses, with scripted answers.

#include "platform/ui/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

#include "platform/text/text.h"
#include "platform/ui/backend.h"
#include "platform/ui/internal.h"

namespace ov::ui {

namespace {

struct Pending {
    ThreadId thread = 0;
    int answer = 0;  // 0 while waiting
};

struct BoxState {
    std::mutex mu;
    std::deque<int> scripted;
    std::vector<msgbox::Record> records;
    bool env_read = false;
    std::vector<std::string> env_words;
    std::size_t env_next = 0;
    std::map<std::uint64_t, Pending> pending;
    std::uint64_t next_id = 1;
    std::map<int, std::u16string> button_texts;
    bool headless_lines = true;
};

BoxState& B() {
    // Never deleted, so the state is not destroyed when the program exits.
    static BoxState* b = new BoxState();
    return *b;
}

// The next scripted answer (0 for a word that names no button), if any.
std::optional<int> NextScripted() {
    // Answers queued by ScriptAnswers come first. Words from OV_UI_ANSWERS are used only once that
    // queue is empty.
    auto& b = B();
    std::lock_guard lk(b.mu);
    if (!b.scripted.empty()) {
        int a = b.scripted.front();
        b.scripted.pop_front();
        return a;
    }
    // The variable is read once, on the first call that finds the queue empty. ResetForTesting
    // clears env_read so the next call reads it again.
    if (!b.env_read) {
        b.env_read = true;
        if (const char* env = std::getenv("OV_UI_ANSWERS")) {
            std::string all(env), word;
            // The loop runs to i == size so the last word is flushed too. Empty words are kept:
            // "ok,,no" gives "ok", "", "no", and the empty word answers the second box with 0.
            for (std::size_t i = 0; i <= all.size(); ++i) {
                if (i == all.size() || all[i] == ',') {
                    auto first = word.find_first_not_of(" \t");
                    auto last = word.find_last_not_of(" \t");
                    b.env_words.push_back(first == std::string::npos
                                              ? std::string()
                                              : word.substr(first, last - first + 1));
                    word.clear();
                } else {
                    word += all[i];
                }
            }
            // An unset-looking but empty or blank variable yields a single empty word. It is
            // dropped so it does not use up a box's answer.
            if (b.env_words.size() == 1 && b.env_words[0].empty()) b.env_words.clear();
        }
    }
    // Each word answers one box. Once the words run out, boxes get no scripted answer.
    if (b.env_next < b.env_words.size()) return msgbox::AnswerFromWord(b.env_words[b.env_next++]);
    return std::nullopt;
}

}  // namespace

void msgbox::SetButtonTexts(std::map<int, std::u16string> texts) {
    auto& b = B();
    std::lock_guard lk(b.mu);
    b.button_texts = std::move(texts);
}

std::u16string msgbox::ButtonText(int answer) {
    auto& b = B();
    std::lock_guard lk(b.mu);
    const auto it = b.button_texts.find(answer);
    return it == b.button_texts.end() ? std::u16string() : it->second;
}

// Ignored when the id is unknown or already answered, so only the first answer counts.
void CompleteMessageBox(std::uint64_t id, int answer) {
    ThreadId thread = 0;
    {
        auto& b = B();
        std::lock_guard lk(b.mu);
        auto it = b.pending.find(id);
        if (it == b.pending.end() || it->second.answer != 0) return;
        // An answer of 0 would read as still waiting. It is stored as -1, which matches no button,
        // and MessageBox treats it as closed without a choice.
        it->second.answer = answer ? answer : -1;
        thread = it->second.thread;
    }
    // The owning thread's loop is woken after b.mu is released, so its `answered` check can take
    // the lock.
    if (auto q = detail::QueueOf(thread)) detail::WakeQueue(*q);
}

namespace msgbox {

// The type bits choose the buttons in order. Any type not listed gets a single OK button.
std::vector<int> Buttons(UINT flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case 2:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case 5:
            return {IDRETRY, IDCANCEL};
        default:
            return {IDOK};
    }
}

int DefaultAnswer(UINT flags) {
    auto buttons = Buttons(flags);
    // Bits 8-11 index the buttons. For example, MB_YESNO | MB_DEFBUTTON2 gives index 1, which is
    // IDNO. An index past the last button falls back to the first.
    std::size_t index = (flags & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

const char* IconWord(UINT flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONHAND:
            return "error";
        case MB_ICONQUESTION:
            return "question";
        case MB_ICONWARNING:
            return "warning";
        case MB_ICONINFORMATION:
            return "information";
        default:
            return "none";
    }
}

// Builds the stderr line "MessageBox[caption|icon]: text". Each CR, LF or CRLF pair becomes the
// two characters backslash and n, so "a\r\nb" prints on one line as a\nb.
std::string HeadlessLine(std::u16string_view text, std::u16string_view caption, UINT flags) {
    std::u16string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            shown += u"\\n";
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            shown += c;
        }
    }
    return "MessageBox[" + text::ToUtf8(caption) + "|" + IconWord(flags) +
           "]: " + text::ToUtf8(shown);
}

int AnswerFromWord(std::string_view word) {
    // Matching ignores ASCII case, so "yes" and "Yes" both give IDYES. Any other word gives 0.
    std::u16string w = text::AsciiUpper(text::FromUtf8(word));
    if (w == u"OK") return IDOK;
    if (w == u"CANCEL") return IDCANCEL;
    if (w == u"YES") return IDYES;
    if (w == u"NO") return IDNO;
    if (w == u"ABORT") return IDABORT;
    if (w == u"RETRY") return IDRETRY;
    if (w == u"IGNORE") return IDIGNORE;
    return 0;
}

void ScriptAnswers(std::vector<int> answers) {
    auto& b = B();
    std::lock_guard lk(b.mu);
    for (int a : answers)
        b.scripted.push_back(a);
}

void ClearScriptedAnswers() {
    auto& b = B();
    std::lock_guard lk(b.mu);
    b.scripted.clear();
}

void SetHeadlessLines(bool print) {
    auto& b = B();
    std::lock_guard lk(b.mu);
    b.headless_lines = print;
}

std::vector<Record> Records() {
    auto& b = B();
    std::lock_guard lk(b.mu);
    return b.records;
}

void ClearRecords() {
    auto& b = B();
    std::lock_guard lk(b.mu);
    b.records.clear();
}

// Leaves button texts, the headless-line setting and pending boxes as they are.
void ResetForTesting() {
    auto& b = B();
    std::lock_guard lk(b.mu);
    b.scripted.clear();
    b.records.clear();
    b.env_read = false;
    b.env_words.clear();
    b.env_next = 0;
}

}  // namespace msgbox

int MessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT flags) {
    const auto buttons = msgbox::Buttons(flags);
    const int fallback = msgbox::DefaultAnswer(flags);
    auto valid = [&](int a) {
        return std::find(buttons.begin(), buttons.end(), a) != buttons.end();
    };
    std::optional<int> scripted_answer;
    // A scripted answer that is not one of this box's buttons, including 0 for an unknown word,
    // becomes the default answer.
    if (auto s = NextScripted()) scripted_answer = valid(*s) ? *s : fallback;

    // The owner cannot be used while its box is up.
    HWND root = owner ? GetAncestorRoot(owner) : 0;
    // The root owner is disabled only when it is enabled and belongs to this thread. Re-enabling
    // it later therefore cannot enable a window that was already disabled.
    const bool disable_owner =
        root && IsWindowEnabled(root) && GetWindowThreadId(root) == GetCurrentThreadId();
    HWND saved_focus = GetFocus();
    if (disable_owner) EnableWindow(root, false);

    MessageBoxRequest req;
    req.thread = GetCurrentThreadId();
    req.owner = owner;
    req.text = std::u16string(text);
    req.caption = std::u16string(caption);
    req.flags = flags;
    req.scripted_answer = scripted_answer;
    {
        auto& b = B();
        std::lock_guard lk(b.mu);
        req.id = b.next_id++;
        // The entry is registered before BeginMessageBox, so an answer given during that call
        // finds it.
        b.pending[req.id] = Pending{req.thread, 0};
    }
    int answer = 0;
    if (GetBackend().BeginMessageBox(req)) {
        auto answered = [&] {
            auto& b = B();
            std::lock_guard lk(b.mu);
            return b.pending[req.id].answer != 0;
        };
        // The nested loop runs until CompleteMessageBox stores an answer. Its result is not
        // checked, so a quit still leaves `answer` at 0 when no answer arrived.
        detail::RunModalLoop(0, answered);
        {
            auto& b = B();
            std::lock_guard lk(b.mu);
            answer = b.pending[req.id].answer;
        }
        // Handles a box closed with -1 or with an answer outside its buttons. A scripted answer
        // wins. Otherwise IDCANCEL on a one-button box gives that button: MB_OK closed gives IDOK.
        // Any other case gives the default answer.
        if (!valid(answer)) {
            // Closing a box without a Cancel button gives its only button.
            answer = scripted_answer.value_or(
                answer == IDCANCEL && buttons.size() == 1 ? buttons.front() : fallback);
        }
    } else {
        // With no box shown, the call is headless. It prints the line unless
        // SetHeadlessLines(false) was called and answers with the scripted or default answer.
        bool print = true;
        {
            auto& b = B();
            std::lock_guard lk(b.mu);
            print = b.headless_lines;
        }
        if (print) {
            std::string line = msgbox::HeadlessLine(text, caption, flags);
            line += '\n';
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
        }
        answer = scripted_answer.value_or(fallback);
    }
    {
        auto& b = B();
        std::lock_guard lk(b.mu);
        b.pending.erase(req.id);
        // Every box is recorded, with its final answer and whether a script supplied it.
        b.records.push_back(msgbox::Record{owner, req.text, req.caption, flags, answer,
                                           scripted_answer.has_value()});
    }
    // The owner is re-enabled only if it still exists. The focus returns to its earlier window if
    // that window survived the box.
    if (disable_owner && IsWindow(root)) EnableWindow(root, true);
    if (saved_focus && IsWindow(saved_focus) && GetFocus() != saved_focus) SetFocus(saved_focus);
    return answer;
}

}  // namespace ov::ui
