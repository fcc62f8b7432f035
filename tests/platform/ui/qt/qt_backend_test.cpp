// The Qt implementation under Qt's offscreen platform, driven the way a user
// drives it: through the real widgets, while the window system's own modal
// loops run.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/paint.h"
#include "platform/ui/tray.h"
#include "platform/ui/window.h"

namespace ov::ui {
namespace {

// The widget that shows a window (the implementation tags each one).
QWidget* WidgetOf(HWND hwnd) {
    // A null handle returns at once. Otherwise every widget of the application is scanned for the
    // "ovHwnd" tag the implementation sets, compared as a 64-bit number.
    if (!hwnd) return nullptr;
    for (QWidget* w : QApplication::allWidgets()) {
        const QVariant v = w->property("ovHwnd");
        if (v.isValid() && v.toULongLong() == hwnd) return w;
    }
    return nullptr;
}

// Yields null both when no widget shows the window and when its widget is not a T, because
// qobject_cast returns null on a type mismatch.
template <class T>
T* As(HWND hwnd) {
    return qobject_cast<T*>(WidgetOf(hwnd));
}

// Hidden boxes left over from earlier calls are skipped; the first visible one among the top-level
// widgets wins.
QMessageBox* VisibleBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    }
    return nullptr;
}

// A parse error is recorded as a non-fatal failure with its line and message, and an empty
// template is returned. The test then fails later rather than crashing on value().
DialogTemplate Parse(const char* text) {
    TemplateParseResult r = ParseDialogTemplate(std::string_view(text));
    EXPECT_TRUE(r.dialog.has_value()) << "line " << r.error.line << ": " << r.error.message;
    return r.dialog.value_or(DialogTemplate{});
}

// Acts as the user from Qt's event loop while a loop of the window system
// runs: each step waits until its condition holds, then acts once.
class UserScript {
  public:
    // Steps run strictly in the order added, each acting at most once. Returning *this lets the
    // tests chain Then calls.
    UserScript& Then(std::string name, std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back(Step{std::move(name), std::move(ready), std::move(act)});
        return *this;
    }
    // Polls every few milliseconds; after 10 s without progress the test
    // fails and `abort` ends whatever is running.
    void Start(std::function<void()> abort) {
        // Start must be called before the modal call. The timer is driven by Qt's event loop,
        // which runs inside the window system's modal loop, and `this` must outlive that loop.
        abort_ = std::move(abort);
        since_.start();
        timer_.setInterval(5);
        // The connection uses timer_ as its context, so it ends when the script object is
        // destroyed.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Tick(); });
        timer_.start();
    }
    bool finished() const { return next_ == steps_.size(); }

  private:
    struct Step {
        std::string name;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // At most one step acts per tick. Once every step has acted, the timer stops.
    void Tick() {
        if (finished()) {
            timer_.stop();
            return;
        }
        Step& s = steps_[next_];
        if (!s.ready()) {
            // The 10 s limit counts from the last step that acted, because since_ restarts
            // whenever a step runs, not from Start.
            if (since_.elapsed() > 10000) {
                timer_.stop();
                ADD_FAILURE() << "never got to: " << s.name;
                // The abort callback ends the running modal loop, so the blocking call in the test
                // returns and the failure is reported instead of hanging.
                if (abort_) abort_();
            }
            return;
        }
        // next_ advances before act() runs. A Tick reached again while act() is still running then
        // waits for the following step instead of repeating this one.
        ++next_;
        since_.restart();
        s.act();
    }
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
    QElapsedTimer since_;
    std::function<void()> abort_;
};

// What a dialog procedure saw.
struct Seen {
    // For WM_COMMAND, id and code come from the low and high words of wParam and `from` is the
    // control in lParam. For WM_NOTIFY they come from the NMHDR.
    UINT msg = 0;
    int id = 0;
    int code = 0;
    HWND from = 0;
};

class QtBackendTest : public ::testing::Test {
  protected:
    // Resetting the message box state keeps answers scripted by one test from reaching the next.
    void SetUp() override {
        ASSERT_STREQ(GetBackend().Name(), "qt");
        ASSERT_NE(qApp, nullptr);
        msgbox::ResetForTesting();
    }

    // The sending window is not compared; only message, id and code must match.
    bool Saw(UINT msg, int id, int code) const {
        for (const Seen& s : seen_) {
            if (s.msg == msg && s.id == id && s.code == code) return true;
        }
        return false;
    }

    // A procedure that records commands and notifications and ends the
    // dialog with the id of OK or Cancel.
    DLGPROC Recorder(std::function<void(HWND)> init) {
        // The lambda captures `this`, so each dialog it runs fills this fixture's seen_ and
        // dialog_.
        return [this, init](HWND dlg, UINT msg, WPARAM wp, LPARAM lp) -> INT_PTR {
            switch (msg) {
                case WM_INITDIALOG:
                    // dialog_ is set before init runs, so Item() and Abort() already work inside
                    // init and in the script's first step.
                    dialog_ = dlg;
                    if (init) init(dlg);
                    return 1;
                case WM_COMMAND:
                    seen_.push_back(Seen{msg, LOWORD(wp), HIWORD(wp), static_cast<HWND>(lp)});
                    // Only OK and Cancel end the dialog, with their id as the result; other
                    // commands are only recorded.
                    if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(dlg, LOWORD(wp));
                    return 1;
                case WM_NOTIFY: {
                    const auto* h = reinterpret_cast<const NMHDR*>(lp);
                    seen_.push_back(Seen{msg, static_cast<int>(h->idFrom), h->code, h->hwndFrom});
                    // A nonzero answer to TCN_SELCHANGING refuses the tab change; the script
                    // switches refuse_tab_ to test both answers.
                    if (h->code == TCN_SELCHANGING) return refuse_tab_ ? 1 : 0;
                    return 0;
                }
                default:
                    return 0;
            }
        };
    }

    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    // -99 makes a dialog ended by a timeout return a result that no test expects. Before
    // WM_INITDIALOG there is no dialog to end.
    void Abort() {
        if (dialog_) EndDialog(dialog_, -99);
    }

    HWND dialog_ = 0;
    std::vector<Seen> seen_;
    bool refuse_tab_ = false;
};

// Ids 1 and 2 are IDOK and IDCANCEL, so the two buttons end the dialog through Recorder. Dialog id
// 300 is the prefix of its screenshot names.
constexpr char kSampleDialog[] = R"(dialog 300
caption "Printer question"
size 260 192
font "MS Shell Dlg" 8
style popup caption sysmenu modalframe center
control static 1000 10 8 220 18 text="The printer has new settings. Keep them, or go back to the previous ones?"
control icon 1010 236 8 16 16 image=5 centerimage
control checkbox 1001 10 30 120 10 text="&Remember my answer" tabstop
control dropdownlist 1002 10 44 90 60 tabstop
control edit 1003 110 44 60 12 border number tabstop
control listview 1004 10 60 240 34 report singlesel showselalways fullrow border tabstop
control tab 1005 10 98 240 24 tabstop
control groupbox 1006 10 124 240 38 text="Printer clock and address"
control datetime 1007 18 140 50 13 updown tabstop
control ipaddress 1008 76 140 90 13 tabstop
control progress 1009 176 142 66 9
control button 1 140 170 50 14 text="OK" default tabstop
control button 2 200 170 50 14 text="Cancel" tabstop
)";

// This runs from WM_INITDIALOG, so each control holds these values before the dialog is first
// shown.
void FillSample(HWND dlg) {
    const HWND combo = GetDlgItem(dlg, 1002);
    combo::AddString(combo, u"Tray 1");
    combo::AddString(combo, u"Tray 2");
    combo::AddString(combo, u"SSF");
    combo::SetCurSel(combo, 0);
    const HWND list = GetDlgItem(dlg, 1004);
    listview::InsertColumn(list, 0, u"Setting", 200);
    listview::InsertColumn(list, 1, u"Value", 200);
    listview::InsertItem(list, 0, u"Paper size");
    listview::SetItemText(list, 0, 1, u"A4");
    listview::InsertItem(list, 1, u"Tray");
    listview::SetItemText(list, 1, 1, u"Tray 1");
    const HWND tabs = GetDlgItem(dlg, 1005);
    tab::InsertItem(tabs, 0, u"General");
    tab::InsertItem(tabs, 1, u"Network");
    // A 12-hour clock without AM/PM, as the clock page shows it.
    const HWND clock = GetDlgItem(dlg, 1007);
    // "hh" is a 12-hour field and no AM/PM field is shown. So 13:05 reads "01:05", and stepping
    // the hour up to 14 reads "02:05", as the time-picker step checks.
    datetime::SetFormat(clock, u"hh:mm");
    SYSTEMTIME st;
    st.wHour = 13;
    st.wMinute = 5;
    datetime::SetSystemTime(clock, st);
    // Every field starts empty; an empty field reads -1 later, as field 2 does after typing.
    ipaddr::ClearAddress(GetDlgItem(dlg, 1008));
    progress::SetPos(GetDlgItem(dlg, 1009), 40);
}

// A 16x16 picture as the resources hand it over: PNG bytes.
DialogResources SampleResources() {
    DialogResources r;
    // The image id is ignored. Each call encodes a fresh 16x16 solid-blue PNG tagged with the
    // requested kind.
    r.images = [](int, Image::Kind kind) {
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(QColor(0, 0, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        auto image = std::make_shared<Image>();
        image->kind = kind;
        image->data.assign(bytes.begin(), bytes.end());
        return ImagePtr(image);
    };
    return r;
}

// Pictures stay in the build folder for a look afterwards.
std::filesystem::path ShotDir() {
    // UI_QT_SHOT_DIR is a build-time macro; the folder is created if it does not exist yet.
    const std::filesystem::path dir(UI_QT_SHOT_DIR);
    std::filesystem::create_directories(dir);
    return dir;
}

// Qt's offscreen platform and the Qt implementation, whatever the caller's
// environment says, before the window system starts.
class OffscreenEnvironment : public ::testing::Environment {
  public:
    // As a global environment, this runs before any test and so before the backend starts. The
    // third setenv argument, 1, overwrites values already in the caller's environment.
    void SetUp() override {
        setenv("OV_UI", "offscreen", 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
};
// The pointer is kept only so registration happens during static initialisation; googletest owns
// the environment object.
const auto* const kOffscreen = ::testing::AddGlobalTestEnvironment(new OffscreenEnvironment);

TEST_F(QtBackendTest, ClickOnTheRealButtonEndsTheDialogAndTheScreenshotShowsIt) {
    const DialogTemplate tmpl = Parse(kSampleDialog);
    const std::filesystem::path png = ShotDir() / "sample_dialog.png";
    std::filesystem::remove(png);
    // The window system also takes its own picture once the shown dialog is idle.
    const std::filesystem::path auto_dir = ShotDir() / "auto";
    std::filesystem::remove_all(auto_dir);
    // The variable must be set before the dialog shows, because the automatic picture is taken
    // while it is shown. It is unset after the call so later tests write nothing there.
    setenv("OV_SCREENSHOT_DIR", auto_dir.c_str(), 1);
    bool saved = false;
    RECT shown_rect;
    HWND cancel = 0;
    UserScript script;
    script.Then(
        "the dialog is on screen",
        [&] {
            QPushButton* b = As<QPushButton>(Item(IDCANCEL));
            // dialog_ stays 0 until WM_INITDIALOG, so this is false until the dialog exists and
            // its Cancel button widget is visible.
            return dialog_ && IsWindowVisible(dialog_) && b && b->isVisible();
        },
        [&] {
            // The rectangle and the picture are taken before the click, because after the click
            // the dialog no longer exists.
            GetWindowRect(dialog_, &shown_rect);
            saved = GetBackend().SaveScreenshot(dialog_, png);
            cancel = Item(IDCANCEL);
            QTest::mouseClick(As<QPushButton>(cancel), Qt::LeftButton);
        });
    script.Start([this] { Abort(); });

    // The call blocks until the dialog ends; the script acts from inside its loop.
    const INT_PTR result = DialogBoxIndirectParam(tmpl, SampleResources(), 0, Recorder(FillSample));
    unsetenv("OV_SCREENSHOT_DIR");

    EXPECT_EQ(result, IDCANCEL);
    ASSERT_FALSE(seen_.empty());
    // The click must be the first thing recorded, with the Cancel button's own handle as sender.
    const Seen& click = seen_.front();
    EXPECT_EQ(click.msg, WM_COMMAND);
    EXPECT_EQ(click.id, IDCANCEL);
    EXPECT_EQ(click.code, BN_CLICKED);
    EXPECT_EQ(click.from, cancel);
    EXPECT_FALSE(IsWindow(dialog_));

    ASSERT_TRUE(saved);
    ASSERT_TRUE(std::filesystem::exists(png));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
    const QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull());
    // Width and height come from the window rectangle, so the picture covers the whole window,
    // frame included.
    EXPECT_EQ(image.width(), shown_rect.Width());
    EXPECT_EQ(image.height(), shown_rect.Height());

    int automatic = 0;
    for (const auto& entry : std::filesystem::directory_iterator(auto_dir)) {
        // rfind with position 0 is a prefix test. Only files named after dialog 300 count as its
        // automatic pictures.
        if (entry.path().filename().string().rfind("300_", 0) != 0) continue;
        ++automatic;
        const QImage shot(QString::fromStdString(entry.path().string()));
        EXPECT_EQ(shot.size(), image.size()) << entry.path();
    }
    EXPECT_GE(automatic, 1);
}

// A window that changes after it was shown (a reply arrived, the status
// changed) keeps an up-to-date "<id>_latest.png" for a user without a screen.
TEST_F(QtBackendTest, TheLatestScreenshotFollowsChangesOfAShownWindow) {
    const DialogTemplate tmpl = Parse(kSampleDialog);
    const std::filesystem::path dir = ShotDir() / "latest";
    std::filesystem::remove_all(dir);
    setenv("OV_SCREENSHOT_DIR", dir.c_str(), 1);
    const std::filesystem::path latest = dir / "300_latest.png";
    // The file is reloaded on every call and reads null while it is missing or unreadable.
    auto picture = [&] { return QImage(QString::fromStdString(latest.string())); };
    QImage before;
    UserScript script;
    script
        .Then(
            "the first picture is taken",
            [&] { return dialog_ && std::filesystem::exists(latest) && !picture().isNull(); },
            [&] {
                // The first picture is kept before the text and progress change, so the next step
                // can wait for a picture that differs from it.
                before = picture();
                SetWindowText(Item(1000), u"Printer Status: Cover is Open");
                progress::SetPos(Item(1009), 100);
            })
        .Then(
            "the picture shows the change",
            [&] { return picture() != before && !picture().isNull(); },
            [&] { QTest::mouseClick(As<QPushButton>(Item(IDCANCEL)), Qt::LeftButton); });
    script.Start([this] { Abort(); });
    const INT_PTR result = DialogBoxIndirectParam(tmpl, SampleResources(), 0, Recorder(FillSample));
    unsetenv("OV_SCREENSHOT_DIR");
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(script.finished());
    // Only the picture itself is left: no temporary file beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++files;
    // At least two files are expected: the numbered picture of the show and the "latest" one.
    EXPECT_GE(files, 2);  // the numbered picture of the show, and the latest
    EXPECT_FALSE(std::filesystem::exists(dir / ".300_latest.png"));
}

// Each ready condition checks both the window system's state and the notification recorded for the
// previous action. A step therefore acts only once the earlier action has fully arrived.
TEST_F(QtBackendTest, UserActionsOnTheWidgetsReachTheWindowSystem) {
    const DialogTemplate tmpl = Parse(kSampleDialog);
    UserScript script;
    auto tab_click = [this](int index) {
        // The tab control's widget holds a QTabBar child; the click lands at the centre of the
        // requested tab.
        QTabBar* bar = WidgetOf(Item(1005))->findChild<QTabBar*>();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    };
    script
        .Then(
            "check box clicked",
            [&] { return dialog_ && IsWindowVisible(dialog_) && As<QCheckBox>(Item(1001)); },
            [&] {
                QCheckBox* box = As<QCheckBox>(Item(1001));
                // The click lands 6 px from the left edge, on the check indicator, at half the box
                // height.
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            })
        .Then(
            "drop-down list moved down by one entry",
            [&] {
                return IsDlgButtonChecked(dialog_, 1001) == BST_CHECKED &&
                       Saw(WM_COMMAND, 1001, BN_CLICKED);
            },
            [&] {
                QComboBox* combo = As<QComboBox>(Item(1002));
                combo->setFocus();
                // FillSample selected entry 0, so Down must select entry 1, "Tray 2".
                QTest::keyClick(combo, Qt::Key_Down);
            })
        .Then(
            "digits typed into the number edit",
            [&] {
                return combo::GetCurSel(Item(1002)) == 1 && Saw(WM_COMMAND, 1002, CBN_SELCHANGE);
            },
            [&] {
                QLineEdit* edit = As<QLineEdit>(Item(1003));
                edit->setFocus();
                // The edit has the number style, so the letter is dropped and the text becomes
                // "42".
                QTest::keyClicks(edit, "4a2");
            })
        .Then(
            "Tab pressed in the edit",
            [&] {
                return GetDlgItemText(dialog_, 1003) == u"42" && Saw(WM_COMMAND, 1003, EN_CHANGE);
            },
            [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); })
        .Then(
            "second list row clicked",
            [&] {
                // The window system moved the focus to the next tab stop, and
                // the widget shows it, with the style's focus indication on.
                return GetFocus() == Item(1004) &&
                       QApplication::focusWidget() == WidgetOf(Item(1004)) &&
                       WidgetOf(Item(1004))->window()->testAttribute(Qt::WA_KeyboardFocusChange);
            },
            [&] {
                auto* list = As<QTreeWidget>(Item(1004));
                const QRect row = list->visualRect(list->model()->index(1, 0));
                // Item views take mouse input on their viewport, so the click on row 1's cell goes
                // there.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
            })
        .Then(
            "tab change refused by the owner",
            [&] {
                return listview::GetNextItem(Item(1004), -1, LVNI_SELECTED) == 1 &&
                       Saw(WM_NOTIFY, 1004, LVN_ITEMCHANGED);
            },
            [&] {
                refuse_tab_ = true;
                tab_click(1);
            })
        .Then(
            "tab change allowed", [&] { return Saw(WM_NOTIFY, 1005, TCN_SELCHANGING); },
            [&] {
                // After the refusal, neither the window system nor the tab bar has moved, and no
                // TCN_SELCHANGE was sent.
                EXPECT_EQ(tab::GetCurSel(Item(1005)), 0);
                EXPECT_EQ(WidgetOf(Item(1005))->findChild<QTabBar*>()->currentIndex(), 0);
                EXPECT_FALSE(Saw(WM_NOTIFY, 1005, TCN_SELCHANGE));
                refuse_tab_ = false;
                tab_click(1);
            })
        .Then(
            "hour stepped up in the time picker",
            [&] {
                return tab::GetCurSel(Item(1005)) == 1 &&
                       WidgetOf(Item(1005))->findChild<QTabBar*>()->currentIndex() == 1;
            },
            [&] {
                auto* picker = As<QAbstractSpinBox>(Item(1007));
                EXPECT_EQ(picker->text(), QStringLiteral("01:05"));
                picker->setFocus();
                QTest::keyClick(picker, Qt::Key_Up);
            })
        .Then(
            "address typed",
            [&] {
                SYSTEMTIME st;
                datetime::GetSystemTime(Item(1007), &st);
                return st.wHour == 14 && st.wMinute == 5 &&
                       Saw(WM_NOTIFY, 1007, DTN_DATETIMECHANGE) &&
                       As<QAbstractSpinBox>(Item(1007))->text() == QStringLiteral("02:05");
            },
            [&] {
                // The address widget is made of line edits, the first one being field 0. Typing
                // "10." fills field 0, and the dot moves focus on. The following "1" goes to
                // whichever edit then has focus, leaving field 1 at 1 and field 2 empty (-1).
                auto* first = WidgetOf(Item(1008))->findChild<QLineEdit*>();
                first->setFocus();
                QTest::keyClicks(QApplication::focusWidget(), "10.");
                QTest::keyClicks(QApplication::focusWidget(), "1");
            })
        .Then(
            "close box",
            [&] {
                return ipaddr::GetField(Item(1008), 0) == 10 &&
                       ipaddr::GetField(Item(1008), 1) == 1 &&
                       ipaddr::GetField(Item(1008), 2) == -1 &&
                       Saw(WM_NOTIFY, 1008, IPN_FIELDCHANGED);
            },
            [&] {
                // Nothing moved twice: each user action arrived once.
                EXPECT_EQ(combo::GetCurSel(Item(1002)), 1);
                EXPECT_EQ(As<QComboBox>(Item(1002))->currentIndex(), 1);
                EXPECT_EQ(IsDlgButtonChecked(dialog_, 1001), BST_CHECKED);
                EXPECT_TRUE(As<QCheckBox>(Item(1001))->isChecked());
                EXPECT_EQ(GetDlgItemText(dialog_, 1003), u"42");
                // Closing the top-level window through its QWindow acts as the close box; the
                // dialog then ends with IDCANCEL.
                WidgetOf(dialog_)->window()->windowHandle()->close();
            });
    script.Start([this] { Abort(); });

    const INT_PTR result = DialogBoxIndirectParam(tmpl, SampleResources(), 0, Recorder(FillSample));

    EXPECT_TRUE(script.finished());
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(QtBackendTest, OtherThreadsReachADialogWhileItsModalLoopWaitsInQt) {
    const DialogTemplate tmpl = Parse(R"(dialog 301
caption "Waiting"
size 120 40
style popup caption
control static 1000 10 10 100 10 text="Working..."
)");
    // The answer is written on the worker thread and read on this one, hence the atomic.
    std::atomic<LRESULT> answer{0};
    std::thread worker;
    const DLGPROC proc = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM lp) -> INT_PTR {
        switch (msg) {
            case WM_INITDIALOG:
                dialog_ = dlg;
                // SendMessage from another thread blocks until the dialog thread's loop, waiting
                // inside Qt, runs the procedure: 20 + 22 = 42. The PostMessage is queued after
                // that and ends the dialog with 77.
                worker = std::thread([dlg, &answer] {
                    answer = SendMessage(dlg, WM_APP + 1, 20, 22);
                    PostMessage(dlg, WM_APP + 2);
                });
                return 1;
            case WM_APP + 1:
                return static_cast<INT_PTR>(wp) + lp;
            case WM_APP + 2:
                EndDialog(dlg, 77);
                return 1;
            default:
                return 0;
        }
    };
    // Only a stuck loop lets this fire.
    QTimer::singleShot(10000, [this] { Abort(); });

    // The worker is joined only after the dialog returns. It must be joined before `worker` is
    // destroyed, or std::thread would terminate the program.
    const INT_PTR result = DialogBoxIndirectParam(tmpl, {}, 0, proc);
    worker.join();

    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(result, 77);
}

TEST_F(QtBackendTest, MessageBoxesShowTheirTextPlainAndReturnTheButtonPressed) {
    UserScript script;
    bool escape_ignored = false;
    script
        .Then(
            "OK/Cancel box answered with Cancel", [] { return VisibleBox() != nullptr; },
            [] {
                QMessageBox* box = VisibleBox();
                // The text comes back verbatim with PlainText format, so the <b> markup is not
                // rendered. MB_ICONQUESTION maps to the Question icon.
                EXPECT_EQ(box->windowTitle(), QStringLiteral("Vantrel"));
                EXPECT_EQ(box->text(), QStringLiteral("Delete <b>all</b> jobs?"));
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                EXPECT_EQ(box->icon(), QMessageBox::Question);
                EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
                QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
            })
        .Then(
            "Esc on a Yes/No box",
            [] { return VisibleBox() && VisibleBox()->button(QMessageBox::Yes); },
            [] { QTest::keyClick(VisibleBox(), Qt::Key_Escape); })
        .Then(
            "Yes clicked", [] { return true; },
            [&] {
                QMessageBox* box = VisibleBox();
                // The ready condition is always true, so this acts on the next tick. A box still
                // on screen then shows that Esc did not close it.
                escape_ignored = box != nullptr;
                if (box) QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            });
    script.Start([] {
        // On timeout, any visible box is ended with done(0), so the blocking MessageBox call
        // returns.
        if (QMessageBox* box = VisibleBox()) box->done(0);
    });

    EXPECT_EQ(MessageBox(0, u"Delete <b>all</b> jobs?", u"Vantrel", MB_OKCANCEL | MB_ICONQUESTION),
              IDCANCEL);
    EXPECT_EQ(MessageBox(0, u"Restart the printer now?", u"Vantrel", MB_YESNO | MB_ICONQUESTION),
              IDYES);
    EXPECT_TRUE(escape_ignored);

    // A scripted answer completes without anyone clicking, leaving only
    // the box's picture.
    const std::filesystem::path dir = ShotDir() / "boxes";
    std::filesystem::remove_all(dir);
    setenv("OV_SCREENSHOT_DIR", dir.c_str(), 1);
    // The queued IDNO answers the box without a click. The picture taken while it was shown makes
    // the folder non-empty.
    msgbox::ScriptAnswers({IDNO});
    EXPECT_EQ(MessageBox(0, u"Apply now?", u"Vantrel", MB_YESNO), IDNO);
    unsetenv("OV_SCREENSHOT_DIR");
    // Pending events run first, so the scripted box has gone before the check for a visible box.
    QCoreApplication::processEvents();
    EXPECT_EQ(VisibleBox(), nullptr);
    ASSERT_TRUE(std::filesystem::exists(dir));
    EXPECT_FALSE(std::filesystem::is_empty(dir));
}

// The buttons speak the program's language when it gave its words, and keep
// their meaning: Esc is still Cancel.
TEST_F(QtBackendTest, MessageBoxButtonsTakeTheProgramsWords) {
    // The labels map button ids to words, and the "&" mnemonic markers are kept in the button text
    // as given.
    msgbox::SetButtonTexts(
        {{IDOK, u"OK"}, {IDCANCEL, u"Annuler"}, {IDYES, u"&Oui"}, {IDNO, u"&Non"}});
    UserScript script;
    script
        .Then(
            "Yes/No box in French",
            [] { return VisibleBox() && VisibleBox()->button(QMessageBox::No); },
            [] {
                QMessageBox* box = VisibleBox();
                EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("&Oui"));
                EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("&Non"));
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            })
        .Then(
            "OK/Cancel box left with Esc",
            [] { return VisibleBox() && VisibleBox()->button(QMessageBox::Cancel); },
            [] {
                EXPECT_EQ(VisibleBox()->button(QMessageBox::Cancel)->text(),
                          QStringLiteral("Annuler"));
                // Esc still gives IDCANCEL even though the button reads "Annuler".
                QTest::keyClick(VisibleBox(), Qt::Key_Escape);
            });
    script.Start([] {
        if (QMessageBox* box = VisibleBox()) box->done(0);
    });
    EXPECT_EQ(MessageBox(0, u"Redémarrer ?", u"Vantrel", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(0, u"Supprimer ?", u"Vantrel", MB_OKCANCEL), IDCANCEL);
    // An empty map puts the default labels back, so the French words do not carry into later
    // tests.
    msgbox::SetButtonTexts({});
}

TEST_F(QtBackendTest, LinkCellsAreBlueUnderlinedAndShowTheHandCursor) {
    const DialogTemplate tmpl = Parse(R"(dialog 302
caption "Select Printer"
size 200 80
style popup caption sysmenu
control listview 1004 10 10 180 50 report singlesel showselalways nocolumnheader border tabstop
)");
    // Row 0 gets item data 1 and row 1 gets 0, so only the first row is a link.
    auto init = [](HWND dlg) {
        const HWND list = GetDlgItem(dlg, 1004);
        listview::InsertColumn(list, 0, u"", 300);
        listview::InsertItem(list, 0, u"Office printer", 1);
        listview::InsertItem(list, 1, u"Unavailable printer", 0);
        // Rows whose item data is not 0 are links.
        listview::SetCustomDraw(list, [](HWND l, int row, int) {
            ListCellStyle style;
            style.link = listview::GetItemData(l, row) != 0;
            style.focus_rect_only = true;
            return style;
        });
    };
    // Counts pixels that are exactly pure blue in the row's rectangle, grabbed from the viewport.
    // A link row must have some; the plain row must have none.
    auto blue_pixels = [](QTreeWidget* list, int row) {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        const QImage image = list->viewport()->grab(r).toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == QColor(0, 0, 255);
        }
        return count;
    };
    UserScript script;
    script.Then(
        "list drawn",
        [&] {
            auto* list = As<QTreeWidget>(Item(1004));
            return dialog_ && IsWindowVisible(dialog_) && list && list->topLevelItemCount() == 2 &&
                   blue_pixels(list, 0) > 0;
        },
        [&] {
            auto* list = As<QTreeWidget>(Item(1004));
            EXPECT_EQ(blue_pixels(list, 1), 0);
            const QRect link = list->visualRect(list->model()->index(0, 0));
            const QRect plain = list->visualRect(list->model()->index(1, 0));
            // The pointer moves 6 px inside each row's left edge, at its vertical centre: a hand
            // over the link row, an arrow over the plain one.
            QTest::mouseMove(list->viewport(), QPoint(link.left() + 6, link.center().y()));
            EXPECT_EQ(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
            QTest::mouseMove(list->viewport(), QPoint(plain.left() + 6, plain.center().y()));
            EXPECT_EQ(list->viewport()->cursor().shape(), Qt::ArrowCursor);
            EndDialog(dialog_, IDOK);
        });
    script.Start([this] { Abort(); });

    EXPECT_EQ(DialogBoxIndirectParam(tmpl, {}, 0, Recorder(init)), IDOK);
}

// A list sized to its rows shows no scroll bar, also after its rows were
// replaced by more and then by fewer (each time before it was resized), as
// the page list is on every change of tab.
TEST_F(QtBackendTest, AListSizedToItsRowsShowsNoScrollBarAfterItsRowsChange) {
    const DialogTemplate tmpl = Parse(R"(dialog 305
caption "Pages"
size 200 120
style popup caption sysmenu
control listview 1004 10 10 120 40 report singlesel showselalways nocolumnheader fullrow
)");
    // Rows are named "Page A", "Page B" and so on. The list's screen rectangle is mapped into the
    // parent's client coordinates, so MoveWindow keeps its place and width and only sets the
    // height to the rows' height plus 4.
    auto fill = [](HWND list, int rows) {
        listview::DeleteAllItems(list);
        for (int i = 0; i < rows; ++i)
            listview::InsertItem(list, i, u"Page " + std::u16string(1, u'A' + i), 0);
        RECT r{};
        GetWindowRect(list, &r);
        MapWindowRect(0, GetParent(list), &r);
        MoveWindow(list, r.left, r.top, r.Width(), listview::ApproximateViewRect(list, -1).cy + 4);
    };
    auto init = [&](HWND dlg) {
        const HWND list = GetDlgItem(dlg, 1004);
        RECT rc{};
        GetClientRect(list, &rc);
        // The one column is as wide as the client area, so no horizontal bar is needed.
        listview::InsertColumn(list, 0, u"", rc.Width());
        fill(list, 4);
    };
    auto bars_hidden = [&](int rows) {
        auto* list = As<QTreeWidget>(Item(1004));
        return list && list->topLevelItemCount() == rows && list->isVisible() &&
               !list->verticalScrollBar()->isVisible() && !list->horizontalScrollBar()->isVisible();
    };
    UserScript script;
    // Rows grow from 4 to 6 and shrink back to 4, the list being resized after each change.
    script.Then("four rows", [&] { return dialog_ && bars_hidden(4); },
                [&] { fill(Item(1004), 6); })
        .Then("six rows", [&] { return bars_hidden(6); }, [&] { fill(Item(1004), 4); })
        .Then("four rows again", [&] { return bars_hidden(4); },
              [&] { EndDialog(dialog_, IDOK); });
    script.Start([this] { Abort(); });

    EXPECT_EQ(DialogBoxIndirectParam(tmpl, {}, 0, Recorder(init)), IDOK);
}

// A picker whose page sets no format shows the default short date, as the
// window system formats it, and the user steps its fields.
TEST_F(QtBackendTest, APickerWithoutAFormatShowsTheShortDateAndStepsItsFields) {
    const DialogTemplate tmpl = Parse(R"(dialog 303
caption "Printer clock"
size 120 40
style popup caption sysmenu
control datetime 1007 10 10 60 13 updown tabstop
)");
    auto init = [](HWND dlg) {
        // The fields run year, month, day of week, day, hour, minute, so this is 7 March 2024,
        // shown in short form as "3/7/2024".
        SYSTEMTIME st{2024, 3, 0, 7, 9, 30, 0, 0};
        datetime::SetSystemTime(GetDlgItem(dlg, 1007), st);
    };
    UserScript script;
    script
        .Then(
            "month stepped up",
            [&] { return dialog_ && IsWindowVisible(dialog_) && As<QAbstractSpinBox>(Item(1007)); },
            [&] {
                auto* picker = As<QAbstractSpinBox>(Item(1007));
                EXPECT_EQ(picker->text().toStdU16String(), u"3/7/2024");
                EXPECT_EQ(picker->text().toStdU16String(), datetime::GetDisplayText(Item(1007)));
                picker->setFocus();
                // The month is the field stepped, so Up gives 4/7/2024, and the window system's
                // value must follow.
                QTest::keyClick(picker, Qt::Key_Up);
            })
        .Then(
            "done",
            [&] {
                SYSTEMTIME st;
                datetime::GetSystemTime(Item(1007), &st);
                return st.wMonth == 4 &&
                       As<QAbstractSpinBox>(Item(1007))->text() == QStringLiteral("4/7/2024");
            },
            [&] { EndDialog(dialog_, IDOK); });
    script.Start([this] { Abort(); });

    EXPECT_EQ(DialogBoxIndirectParam(tmpl, {}, 0, Recorder(init)), IDOK);
    EXPECT_TRUE(script.finished());
}

// A multi-line edit scrolled by lines through the window system shows the
// same lines: the end (as a page does while its result grows), the top, and
// a line in between.
TEST_F(QtBackendTest, AMultiLineEditFollowsItsScrolling) {
    const DialogTemplate tmpl = Parse(R"(dialog 304
caption "Machine Check"
size 120 60
style popup caption sysmenu
control edit 1009 10 10 100 40 multiline autovscroll readonly vscroll clientedge
)");
    std::u16string text;
    // That makes 30 lines ending in CRLF plus a last line without one: 31 lines, more than the
    // 40-unit-high edit shows.
    for (int i = 0; i < 30; ++i)
        text += u"DIAGSTATUS=6\r\n";
    text += u"DIAGSTATUS=1";
    auto init = [&](HWND dlg) { SetWindowText(GetDlgItem(dlg, 1009), text); };
    auto bar = [&]() -> QScrollBar* {
        auto* edit = As<QPlainTextEdit>(Item(1009));
        return edit ? edit->verticalScrollBar() : nullptr;
    };
    // lParam is the number of lines to scroll; negative values scroll up.
    auto scroll = [&](LPARAM lines) { SendMessage(Item(1009), EM_LINESCROLL, 0, lines); };
    UserScript script;
    script
        .Then(
            "edit shown with more lines than fit",
            [&] {
                return dialog_ && IsWindowVisible(dialog_) && bar() && bar()->maximum() > 5 &&
                       bar()->value() == 0;
            },
            [&] { scroll(SendMessage(Item(1009), EM_GETLINECOUNT)); })
        .Then(
            "at the end", [&] { return bar()->value() == bar()->maximum(); }, [&] { scroll(-100); })
        .Then(
            "at the top", [&] { return bar()->value() == 0; }, [&] { scroll(5); })
        .Then(
            "sixth line on top", [&] { return bar()->value() == 5; },
            [&] {
                // The first visible line is zero-based, so 5 is the sixth line, matching the bar's
                // value.
                EXPECT_EQ(SendMessage(Item(1009), EM_GETFIRSTVISIBLELINE), 5);
                EndDialog(dialog_, IDOK);
            });
    script.Start([this] { Abort(); });

    EXPECT_EQ(DialogBoxIndirectParam(tmpl, {}, 0, Recorder(init)), IDOK);
    EXPECT_TRUE(script.finished());
}

TEST_F(QtBackendTest, RecordedDrawingsAndPageScrollBarsShowAndReport) {
    const DialogTemplate tmpl = Parse(R"(dialog 303
caption "Toner"
size 200 90
style popup caption sysmenu
control ownerdraw 1100 10 10 40 20 disabled
)");
    const DialogTemplate page_tmpl = Parse(R"(dialog 304
size 100 60
style child vscroll visible
control static 1200 5 5 80 10 text="Page"
)");
    // Left half magenta (drawn as transparent), right half blue.
    auto bar = std::make_shared<Image>();
    {
        // RGB32 carries no alpha, so transparency comes only from the magenta key colour given
        // when drawing.
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(QColor(0, 0, 255));
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x)
                img.setPixelColor(x, y, QColor(255, 0, 255));
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        bar->data.assign(bytes.begin(), bytes.end());
    }
    HWND page = 0;
    std::vector<WORD> page_scrolls;
    // The page records only the request codes from the low word of wParam, so the step after the
    // bar action can check which scroll was asked for.
    const DLGPROC page_proc = [&](HWND, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
        if (msg == WM_VSCROLL) page_scrolls.push_back(LOWORD(wp));
        return msg == WM_INITDIALOG ? 1 : 0;
    };
    const DLGPROC proc = [&](HWND dlg, UINT msg, WPARAM, LPARAM lp) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            dialog_ = dlg;
            // The page is a child dialog created without a modal loop inside the outer dialog; it
            // then gets a vertical range of 0..100 with a page of 20.
            page = CreateDialogIndirectParam(page_tmpl, {}, dlg, page_proc);
            MoveWindow(page, 120, 10, 150, 100);
            SCROLLINFO si;
            si.nMin = 0;
            si.nMax = 100;
            si.nPage = 20;
            SetScrollInfo(page, SB_VERT, si);
            return 1;
        }
        if (msg == WM_DRAWITEM) {
            const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            // The item is filled green, then the image is drawn at its corner with magenta as the
            // transparent colour.
            dis->canvas->FillRect(dis->rcItem, RGB(0, 128, 0));
            dis->canvas->DrawImage(bar, 0, 0, 0, 0, RGB(255, 0, 255));
            return 1;
        }
        return 0;
    };
    QScrollBar* vbar = nullptr;
    UserScript script;
    script
        .Then(
            "bar drawn",
            [&] {
                QWidget* w = WidgetOf(Item(1100));
                return dialog_ && IsWindowVisible(dialog_) && w && w->isVisible() &&
                       !GetWindowDrawing(Item(1100)).empty() && WidgetOf(page);
            },
            [&] {
                const QImage shown = WidgetOf(Item(1100))->grab().toImage();
                // At x=4 the magenta half lets the green through; x=12 shows the blue half; x=30
                // lies beyond the 16-px image and shows the green fill.
                EXPECT_EQ(shown.pixelColor(4, 8), QColor(0, 128, 0));
                EXPECT_EQ(shown.pixelColor(12, 8), QColor(0, 0, 255));
                EXPECT_EQ(shown.pixelColor(30, 8), QColor(0, 128, 0));
                vbar = WidgetOf(page)->findChild<QScrollBar*>();
                ASSERT_NE(vbar, nullptr);
                EXPECT_TRUE(vbar->isVisible());
                // The highest scroll position is nMax - nPage + 1 = 100 - 20 + 1 = 81.
                EXPECT_EQ(vbar->maximum(), 81);
                EXPECT_EQ(vbar->pageStep(), 20);
                // This is the same action as a click on the down arrow; the page must receive it
                // as SB_LINEDOWN.
                vbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            })
        .Then(
            "the page was asked to scroll", [&] { return !page_scrolls.empty(); },
            [&] {
                EXPECT_EQ(page_scrolls.front(), SB_LINEDOWN);
                // Content that fits: no bar is drawn.
                SCROLLINFO si;
                // A page of 20 covers the whole range 0..15, so there is nothing to scroll.
                si.fMask = SIF_RANGE | SIF_PAGE;
                si.nMin = 0;
                si.nMax = 15;
                si.nPage = 20;
                SetScrollInfo(page, SB_VERT, si);
            })
        .Then(
            "a bar with nothing to scroll is hidden", [&] { return !vbar->isVisible(); },
            [&] { EndDialog(dialog_, IDOK); });
    script.Start([this] { Abort(); });

    EXPECT_EQ(DialogBoxIndirectParam(tmpl, {}, 0, proc), IDOK);
}

// The desktop decides whether there is a notification area; the offscreen
// platform has none, and the call must say so rather than keep an icon that
// nobody sees.
// A window shown without activation asks the desktop not to activate it
// either; a window shown the ordinary way, or activated later, is activated.
TEST_F(QtBackendTest, AWindowShownWithoutActivationLeavesTheDesktopsFocusAlone) {
    WNDCLASS wc;
    wc.name = u"QtShownQuietly";
    ASSERT_NE(RegisterClass(wc), 0);
    // The widget of `hwnd` once it shows as `visible`; null when it never did.
    auto shown = [](HWND hwnd, bool visible = true) {
        for (int i = 0; i < 1000; ++i) {
            PumpPending();
            QCoreApplication::processEvents();
            if (QWidget* w = WidgetOf(hwnd); w && w->isVisible() == visible) return w;
        }
        return static_cast<QWidget*>(nullptr);
    };
    const HWND quiet =
        CreateWindow(u"QtShownQuietly", u"", WS_POPUP | WS_CAPTION, 0, 0, 120, 80, 0, 0);
    // A show without activation must set WA_ShowWithoutActivating on the widget.
    ShowWindow(quiet, SW_SHOWNOACTIVATE);
    QWidget* w = shown(quiet);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));

    const HWND ordinary =
        CreateWindow(u"QtShownQuietly", u"", WS_POPUP | WS_CAPTION, 0, 0, 120, 80, 0, 0);
    ShowWindow(ordinary, SW_SHOW);
    QWidget* o = shown(ordinary);
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->testAttribute(Qt::WA_ShowWithoutActivating));

    // Hidden and shown again after the user activated it: an ordinary show.
    SetActiveWindow(quiet);
    ShowWindow(quiet, SW_HIDE);
    ASSERT_NE(shown(quiet, false), nullptr);
    ShowWindow(quiet, SW_SHOW);
    w = shown(quiet);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    // Both windows are destroyed before their class is unregistered.
    DestroyWindow(quiet);
    DestroyWindow(ordinary);
    UnregisterClass(u"QtShownQuietly");
}

TEST_F(QtBackendTest, WithoutANotificationAreaNoIconIsAdded) {
    // The test only applies where Qt reports no notification area, as under the offscreen
    // platform.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a notification area";
    WNDCLASS wc;
    wc.name = u"QtTrayOwner";
    ASSERT_NE(RegisterClass(wc), 0);
    const HWND owner = CreateWindow(u"QtTrayOwner", u"", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0);
    NOTIFYICONDATAW data;
    data.hWnd = owner;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = WM_APP + 1;
    data.szTip = u"Printers";
    // NIM_ADD must fail, and the tray list must stay empty.
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, data));
    EXPECT_TRUE(GetTrayIcons().empty());
    DestroyWindow(owner);
    UnregisterClass(u"QtTrayOwner");
}

}  // namespace
}  // namespace ov::ui

// fontconfig keeps its caches for the life of the process and Qt cannot free
// them; LeakSanitizer reads this when the test runs under it.
// ThreadSanitizer does not see the synchronisation inside the Qt libraries,
// which are not built with it; it reads this when the test runs under it. An
// event posted from another thread reaches the GUI thread through Qt's locked
// event queue, so reading its type there is no race either.
extern "C" const char* __tsan_default_suppressions() {
    // "race:QEvent::type" covers the event-type read described above. Each called_from_lib entry
    // drops reports raised from inside that library.
    return "race:QEvent::type\n"
           "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libfontconfig.so.1\n"
           "called_from_lib:libfreetype.so.6\n";
}

extern "C" const char* __lsan_default_suppressions() {
    // Any leak whose stack passes through libfontconfig.so is suppressed.
    return "leak:libfontconfig.so\n";
}
