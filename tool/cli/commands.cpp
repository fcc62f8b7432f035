// list, get, set, export and import on the pages of a session.

#include "tool/cli/commands.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/cli/actions.h"
#include "tool/cli/settings_file.h"

namespace ov::cli {

namespace {

namespace str = res::vantrel::str;

std::string U8(std::u16string_view s) {
    return text::ToUtf8(s);
}

std::string Json(std::u16string_view s) {
    std::string out = "\"";
    for (const char c : U8(s)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Parts are joined with ", ", so {"A","B"} gives "A, B" and an empty list gives an empty string.
std::u16string Join(const std::vector<std::u16string>& parts) {
    std::u16string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += u", ";
        out += p;
    }
    return out;
}

// One object runs one command. It writes results to `out_` and progress and errors to `err_`.
// `read_` remembers which pages were already announced, so "reading" is printed once per page even
// though session_.Read is called each time a page is needed.
class Run {
  public:
    Run(const Arguments& args, Session& session, std::FILE* out, std::FILE* err)
        : args_(args), session_(session), out_(out), err_(err) {}

    int Go() {
        switch (args_.command) {
            case Command::kList:
                return List();
            case Command::kGet:
                return Get();
            case Command::kSet:
                return Set();
            case Command::kExport:
                return Export();
            case Command::kImport:
                return Import();
            case Command::kReport:
                return Action(Reports());
            case Command::kCheck:
                return Action(Checks());
        }
        // This is reached only for a value outside the enumeration.
        return kExitBadInput;
    }

  private:
    std::u16string T(std::uint32_t id) const { return CliText(session_, id); }

    void Error(std::u16string_view message) const {
        std::fprintf(err_, "%s\n", U8(message).c_str());
    }
    // Progress goes to the error stream, keeping standard output for results. It is flushed so the
    // line appears before a slow read or apply.
    void Progress(std::uint32_t id, std::uint32_t page_title) const {
        if (args_.quiet) return;
        std::fprintf(err_, "%s\n", U8(text::Format(T(id), {T(page_title)})).c_str());
        std::fflush(err_);
    }
    // The boxes the pages and the engine showed, as the dialogs show them.
    void ShowMessages() const {
        // Messages are drained after every read, apply or press, so each one is shown once, right
        // after the step that raised it.
        for (const std::u16string& m : session_.TakeMessages())
            Error(m);
    }

    // Reads the page of `s`; null (with the reason shown) when it failed.
    PageView* Page(const CliSetting& s) {
        if (!read_.contains(s.page)) Progress(str::kCliReading, s.page_title);
        read_[s.page] = true;
        PageView* view = session_.Read(s.page);
        ShowMessages();
        return view;
    }

    // The settings named on the command line, or every one.
    std::optional<std::vector<const CliSetting*>> Named(const std::vector<std::string>& names) {
        std::vector<const CliSetting*> out;
        if (names.empty()) {
            for (const CliSetting& s : Catalogue())
                out.push_back(&s);
            return out;
        }
        for (const std::string& n : names) {
            const CliSetting* s = FindSetting(text::FromUtf8(n));
            if (!s) {
                UnknownSetting(text::FromUtf8(n));
                return std::nullopt;
            }
            out.push_back(s);
        }
        return out;
    }

    void UnknownSetting(std::u16string_view name) const {
        std::vector<std::u16string> names;
        for (const CliSetting& s : Catalogue())
            names.push_back(s.name);
        Error(text::Format(T(str::kCliUnknownSetting), {name, Join(names)}));
    }

    // The first page that cannot be read ends the command with kExitNoPrinter. Text lines already
    // printed stay, but no JSON is printed, because the array is written only at the end. Settings
    // the printer does not offer are left out.
    int List() {
        std::vector<std::string> json;
        for (const CliSetting& s : Catalogue()) {
            PageView* view = Page(s);
            if (!view) return kExitNoPrinter;
            if (!view->Offered(s)) continue;
            std::vector<std::u16string> allowed =
                args_.raw ? view->AllowedRaw(s) : view->Allowed(s);
            // Controls with no raw values, such as number lists and check boxes, fall back to
            // their shown values, so --raw never prints an empty value list where a shown one
            // exists.
            if (args_.raw && allowed.empty()) allowed = view->Allowed(s);
            if (args_.json) {
                std::string values;
                for (const auto& a : allowed)
                    values += (values.empty() ? "" : ",") + Json(a);
                json.push_back("{\"name\":" + Json(s.name) + ",\"page\":" + Json(T(s.page_title)) +
                               ",\"values\":[" + values + "]}");
            } else {
                std::u16string joined;
                for (const auto& a : allowed)
                    joined += (joined.empty() ? u"" : u" | ") + a;
                std::fprintf(out_, "%s\t%s\t%s\n", U8(s.name).c_str(), U8(T(s.page_title)).c_str(),
                             U8(joined).c_str());
            }
        }
        if (args_.json) {
            std::fprintf(out_, "[");
            for (std::size_t i = 0; i < json.size(); ++i)
                std::fprintf(out_, "%s%s", i ? "," : "", json[i].c_str());
            std::fprintf(out_, "]\n");
        }
        return kExitOk;
    }

    int Get() {
        const auto settings = Named(args_.operands);
        if (!settings) return kExitBadInput;
        std::vector<std::pair<std::u16string, std::u16string>> values;
        for (const CliSetting* s : *settings) {
            PageView* view = Page(*s);
            if (!view) return kExitNoPrinter;
            // A setting that is not offered is an error only when it was named. In a full listing
            // it is silently skipped.
            if (!view->Offered(*s)) {
                // Asked for by name: say so; otherwise leave it out.
                if (!args_.operands.empty()) {
                    Error(text::Format(T(str::kCliNotOffered), {s->name}));
                    return kExitBadInput;
                }
                continue;
            }
            values.emplace_back(s->name, args_.raw ? view->Raw(*s) : view->Shown(*s));
        }
        if (args_.json) {
            std::string line = "{";
            for (std::size_t i = 0; i < values.size(); ++i)
                line += (i ? "," : "") + Json(values[i].first) + ":" + Json(values[i].second);
            std::fprintf(out_, "%s}\n", line.c_str());
        } else {
            for (const auto& [name, value] : values)
                std::fprintf(out_, "%s=%s\n", U8(name).c_str(), U8(value).c_str());
        }
        return kExitOk;
    }

    // Puts `value` into the setting's control; names the allowed values when
    // the control takes no such value.
    bool Put(PageView& view, const CliSetting& s, std::u16string_view value,
             bool printer_value = false) {
        // On failure, each allowed value is annotated with its printer value where the two differ
        // beyond case. For example, shown "Heavy" with raw "HEAVY1" becomes "Heavy (HEAVY1)".
        if (printer_value ? view.SetPrinterValue(s, value) : view.Set(s, value)) return true;
        std::vector<std::u16string> allowed = view.Allowed(s);
        const std::vector<std::u16string> raw = view.AllowedRaw(s);
        for (std::size_t i = 0; i < raw.size() && i < allowed.size(); ++i)
            if (!text::EqualsIgnoreCase(raw[i], allowed[i])) allowed[i] += u" (" + raw[i] + u")";
        Error(text::Format(T(str::kCliUnknownValue), {s.name, value, Join(allowed)}));
        return false;
    }

    // Nothing to do counts as success. The codes rise with severity, so callers can take the
    // maximum.
    static int StatusOf(ApplyOutcome o) {
        switch (o) {
            case ApplyOutcome::kApplied:
            case ApplyOutcome::kNothingToDo:
                return kExitOk;
            case ApplyOutcome::kRefused:
                return kExitRefused;
            case ApplyOutcome::kFailed:
                return kExitFailed;
        }
        return kExitFailed;
    }

    int Set() {
        // Everything is checked before anything is sent.
        std::vector<std::pair<const CliSetting*, std::u16string>> changes;
        // Each operand is split at its first '=', so the value may itself contain '='. An operand
        // with no '=' or with an empty name is rejected. An empty value such as "X=" is passed on
        // to Put.
        for (const std::string& op : args_.operands) {
            const std::size_t eq = op.find('=');
            if (eq == std::string::npos || eq == 0) {
                Error(text::Format(T(str::kCliBadArgument), {text::FromUtf8(op)}));
                return kExitBadInput;
            }
            const std::u16string name = text::FromUtf8(op.substr(0, eq));
            const CliSetting* s = FindSetting(name);
            if (!s) {
                UnknownSetting(name);
                return kExitBadInput;
            }
            changes.emplace_back(s, text::FromUtf8(op.substr(eq + 1)));
        }
        // Changes are put into their pages in catalogue page order, and every change is checked
        // before any page is applied. Consecutive deduplication is enough because the changes are
        // grouped page by page.
        std::vector<PageView*> touched;
        for (int page : PagesInOrder())
            for (const auto& [s, value] : changes) {
                if (s->page != page) continue;
                PageView* view = Page(*s);
                if (!view) return kExitNoPrinter;
                if (!view->Offered(*s)) {
                    Error(text::Format(T(str::kCliNotOffered), {s->name}));
                    return kExitBadInput;
                }
                if (!Put(*view, *s, value)) return kExitBadInput;
                if (touched.empty() || touched.back() != view) touched.push_back(view);
            }
        int status = kExitOk;
        for (PageView* view : touched) {
            for (const auto& [s, value] : changes)
                if (view == Page(*s)) {
                    Progress(str::kCliApplying, s->page_title);
                    break;
                }
            const ApplyOutcome o = session_.Apply(*view);
            ShowMessages();
            // The first page that is not applied, including one with nothing to do, stops the
            // loop, so later pages are never sent.
            status = std::max(status, StatusOf(o));
            if (o != ApplyOutcome::kApplied) break;
        }
        return status;
    }

    // Only offered settings with a non-empty raw value are written, in catalogue order.
    int Export() {
        std::vector<FileEntry> entries;
        for (const CliSetting& s : Catalogue()) {
            PageView* view = Page(s);
            if (!view) return kExitNoPrinter;
            if (!view->Offered(s)) continue;
            const std::u16string raw = view->Raw(s);
            if (!raw.empty()) entries.push_back({s.name, raw, 0});
        }
        const std::string file = WriteSettingsFile(entries, session_.driver_name());
        std::fwrite(file.data(), 1, file.size(), out_);
        return kExitOk;
    }

    void Report(std::u16string_view name, std::uint32_t outcome) const {
        std::fprintf(out_, "%s: %s\n", U8(name).c_str(), U8(T(outcome)).c_str());
        std::fflush(out_);
    }

    int Import() {
        // The parser let import through only with exactly one operand, so at(0) has an element.
        const std::string path = args_.operands.at(0);
        std::string content;
        {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                Error(text::Format(T(str::kCliFileUnreadable), {text::FromUtf8(path)}));
                return kExitBadInput;
            }
            content.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The predicate lets the parser report a name this build does not know as a setting of
        // another model, with its line.
        const ParsedFile parsed = ParseSettingsFile(
            content, [](std::u16string_view n) { return FindSetting(n) != nullptr; });
        if (parsed.error) {
            const std::u16string file = text::FromUtf8(path);
            const std::u16string line = text::FromUtf8(std::to_string(parsed.error->line));
            switch (parsed.error->kind) {
                case FileError::Kind::kWrongVersion:
                    Error(
                        text::Format(T(str::kCliWrongVersion),
                                     {file, line, text::FromUtf8(std::to_string(kFormatVersion))}));
                    break;
                case FileError::Kind::kSyntax:
                    Error(text::Format(T(str::kCliSyntaxError), {file, line}));
                    break;
                case FileError::Kind::kUnknownSetting:
                    Error(text::Format(T(str::kCliOtherModel), {file, line, parsed.error->name}));
                    break;
                case FileError::Kind::kDuplicate:
                    Error(text::Format(T(str::kCliDuplicate), {file, line, parsed.error->name}));
                    break;
            }
            return kExitBadInput;
        }

        // Pages are handled in catalogue order, and each page is read at most once. After the
        // first read fails, `stopped` makes every later page report "not reached" without asking
        // the printer again.
        int status = kExitOk;
        bool stopped = false;
        for (int page : PagesInOrder()) {
            std::vector<std::pair<const CliSetting*, const FileEntry*>> here;
            for (const FileEntry& e : parsed.entries)
                if (const CliSetting* s = FindSetting(e.name); s->page == page)
                    here.emplace_back(s, &e);
            if (here.empty()) continue;
            // When every entry of a page is a network setting and --with-network is absent, the
            // page is not even read.
            if (!args_.with_network && std::all_of(here.begin(), here.end(), [](const auto& h) {
                    return h.first->network;
                })) {
                // Nothing of this page is taken: the printer is not asked.
                for (const auto& [s, e] : here)
                    Report(s->name, str::kCliNetworkSkipped);
                continue;
            }
            PageView* view = stopped ? nullptr : Page(*here.front().first);
            if (!view) {
                // The printer stopped answering: what is left is not applied.
                stopped = true;
                status = std::max<int>(status, kExitFailed);
                for (const auto& [s, e] : here)
                    Report(s->name, str::kCliNotReached);
                continue;
            }
            std::vector<const CliSetting*> pending;
            for (const auto& [s, e] : here) {
                // A page with both kinds of entries is read, and only its network entries are
                // skipped here.
                if (s->network && !args_.with_network) {
                    Report(s->name, str::kCliNetworkSkipped);
                    continue;
                }
                if (!view->Offered(*s)) {
                    Report(s->name, str::kCliSkipped);
                    continue;
                }
                // The raw value and the file value are compared ignoring case, so "on" against
                // "ON" counts as unchanged and is not sent.
                if (text::EqualsIgnoreCase(view->Raw(*s), e->value)) {
                    Report(s->name, str::kCliUnchanged);
                    continue;
                }
                // The file holds printer values, so the value is matched against printer values
                // rather than display text.
                if (!Put(*view, *s, e->value, true)) {
                    Report(s->name, str::kCliFailed);
                    status = std::max<int>(status, kExitFailed);
                    continue;
                }
                pending.push_back(s);
            }
            if (pending.empty()) continue;
            // A dry run puts the values into the page but never applies it, and the page's other
            // entries are still reported.
            if (args_.dry_run) {
                for (const CliSetting* s : pending)
                    Report(s->name, str::kCliWouldApply);
                continue;
            }
            Progress(str::kCliApplying, pending.front()->page_title);
            const ApplyOutcome o = session_.Apply(*view);
            ShowMessages();
            // Outcomes other than applied or refused, including nothing to do, are reported with
            // the failed word, while the exit status follows StatusOf.
            const std::uint32_t word = o == ApplyOutcome::kApplied   ? str::kCliApplied
                                       : o == ApplyOutcome::kRefused ? str::kCliRefused
                                                                     : str::kCliFailed;
            for (const CliSetting* s : pending)
                Report(s->name, word);
            status = std::max(status, StatusOf(o));
        }
        return status;
    }

    // A report or a diagnosis function: its page's button, and what the
    // page then shows as its result.
    int Action(const std::vector<CliAction>& actions) {
        // report and check were parsed with exactly one operand.
        const std::u16string name = text::FromUtf8(args_.operands.at(0));
        const CliAction* a = FindAction(actions, name);
        if (!a) {
            std::vector<std::u16string> names;
            for (const CliAction& known : actions)
                names.push_back(known.name);
            Error(text::Format(T(str::kCliUnknownName), {name, Join(names)}));
            return kExitBadInput;
        }
        // This uses the same announce-once bookkeeping as Page.
        if (!read_.contains(a->page)) Progress(str::kCliReading, a->page_title);
        read_[a->page] = true;
        PageView* view = session_.Read(a->page);
        ShowMessages();
        if (!view) return kExitNoPrinter;
        Progress(str::kCliRunning, a->page_title);
        const ApplyOutcome o = session_.Press(*view, a->button);
        ShowMessages();
        if (o == ApplyOutcome::kNothingToDo) {
            // The page keeps the button disabled: the printer does not offer it.
            Error(text::Format(T(str::kCliNotOffered), {a->name}));
            return kExitRefused;
        }
        // Output is printed only when the press applied and the action names a result control.
        if (o == ApplyOutcome::kApplied && a->result)
            std::fprintf(out_, "%s\n", U8(view->Text(a->result)).c_str());
        return StatusOf(o);
    }

    const Arguments& args_;
    Session& session_;
    std::FILE* out_;
    std::FILE* err_;
    std::map<int, bool> read_;
};

}  // namespace

// Messages use the session's interface language, unlike PrinterValue, which always uses English.
std::u16string CliText(const Session& session, std::uint32_t id) {
    return session.language().LoadString(id);
}

int RunCommand(const Arguments& args, Session& session, std::FILE* out, std::FILE* err) {
    return Run(args, session, out, err).Go();
}

}  // namespace ov::cli
