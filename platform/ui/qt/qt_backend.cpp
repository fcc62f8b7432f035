// The Qt implementation of the window system's backend: one GUI thread (the
// thread that started it) holds every widget; the window system's loops on
// that thread wait in Qt's event loop.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/ui/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/qt/display_probe.h"
#include "platform/ui/qt/qt_util.h"
#include "platform/ui/qt/qt_views.h"
#include "platform/ui/tray.h"

namespace ov::ui::qt {
namespace {

// kFlushEvent makes the bridge run Flush; kWakeEvent only ends a wait in Qt's event loop. Both
// types are registered once, at static initialisation.
const QEvent::Type kFlushEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Longest a thread other than the GUI thread waits for a screenshot.
constexpr std::uint32_t kScreenshotWaitMs = 5000;

class QtBackend;

// Lives on the GUI thread: receives the events that wake its loop and run
// pending updates, and watches every widget's input.
class Bridge final : public QObject {
  public:
    explicit Bridge(QtBackend* backend) : backend_(backend) {}
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QtBackend* backend_;
};

// Orders fonts by all six fields so that metrics_ can cache per font; two FontSpecs that agree on
// these fields share one entry.
struct FontKey {
    std::u16string face;
    int points, height, weight;
    bool italic, underline;
    explicit FontKey(const FontSpec& f)
        : face(f.face),
          points(f.points),
          height(f.height),
          weight(f.weight),
          italic(f.italic),
          underline(f.underline) {}
    bool operator<(const FontKey& o) const {
        return std::tie(face, points, height, weight, italic, underline) <
               std::tie(o.face, o.points, o.height, o.weight, o.italic, o.underline);
    }
};

// Work queued from any thread for the GUI thread: a window's creation, destruction or change (with
// its change bits), or a message box. The box request is held by shared pointer so that the copy
// outlives the caller's.
struct PendingOp {
    enum class Kind { Create, Destroy, Change, Box };
    Kind kind = Kind::Change;
    HWND hwnd = 0;
    std::uint32_t changes = 0;
    std::shared_ptr<const MessageBoxRequest> box;
};

class QtBackend final : public Backend, public ViewHost {
  public:
    // Must run on the thread that owns the QApplication, which becomes the GUI thread. The filter
    // on qApp lets the bridge see input to every widget. The desktop is reread when a screen is
    // added or removed, when the primary screen changes, or when a screen's geometry or DPI
    // changes.
    QtBackend() {
        gui_thread_ = QThread::currentThread();
        bridge_ = new Bridge(this);
        wait_timer_ = new QTimer(bridge_);
        wait_timer_->setSingleShot(true);
        wait_timer_->setTimerType(Qt::PreciseTimer);
        qApp->installEventFilter(bridge_);
        ReadDesktop();
        auto refresh = [this] { ReadDesktop(); };
        QObject::connect(qApp, &QGuiApplication::screenAdded, bridge_, refresh);
        QObject::connect(qApp, &QGuiApplication::screenRemoved, bridge_, refresh);
        QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, bridge_, refresh);
        for (QScreen* s : QGuiApplication::screens())
            WatchScreen(s);
        // Screens added later are watched too; those present now were watched by the loop above.
        QObject::connect(qApp, &QGuiApplication::screenAdded, bridge_,
                         [this](QScreen* s) { WatchScreen(s); });
    }

    // Widgets stay: the process is ending, and Qt must not be torn down from
    // a static destructor.
    ~QtBackend() override = default;

    const char* Name() const override { return "qt"; }

    // --- Metrics ---------------------------------------------------------
    FontMetrics GetFontMetrics(const FontSpec& font) override {
        // The cache is shared by callers on any thread under font_mu_, and ReadDesktop empties it
        // when the desktop changes.
        std::lock_guard lock(font_mu_);
        const FontKey key(font);
        auto it = metrics_.find(key);
        if (it != metrics_.end()) return it->second;
        const FontMetrics m = MeasureFont(ToQFont(font));
        metrics_.emplace(key, m);
        return m;
    }

    SIZE GetTextExtent(const FontSpec& font, std::u16string_view text) override {
        // Not cached. The height is the font's line height whatever the text, so an empty text
        // gives width 0 and a full line height.
        std::lock_guard lock(font_mu_);
        const QFontMetrics fm(ToQFont(font));
        return SIZE{fm.horizontalAdvance(ToQ(text)), fm.height()};
    }

    std::vector<MonitorInfo> GetMonitors() override {
        std::lock_guard lock(desktop_mu_);
        return monitors_;
    }

    int GetScreenDpi() override {
        std::lock_guard lock(desktop_mu_);
        return dpi_;
    }

    int GetSystemMetric(int index) override {
        std::lock_guard lock(desktop_mu_);
        // Only the scroll bar sizes and the monitor count are known; every other index gives -1.
        switch (index) {
            case SM_CXVSCROLL:
            case SM_CYHSCROLL:
            case SM_CXHSCROLL:
                return scroll_bar_;
            case SM_CMONITORS:
                return static_cast<int>(monitors_.size());
            default:
                return -1;
        }
    }

    std::optional<COLORREF> GetSysColor(int index) override {
        std::lock_guard lock(desktop_mu_);
        // Only the four colours read in ReadDesktop are known; any other index gives no value.
        auto it = colors_.find(index);
        if (it == colors_.end()) return std::nullopt;
        return it->second;
    }

    // --- Message loop ----------------------------------------------------
    bool WaitForWork(ThreadId thread, std::uint32_t timeout_ms) override {
        // Only the GUI thread can wait here; other threads get false. The caller's window-system
        // id is kept so that Wake can ignore wakes meant for other threads.
        if (!OnGuiThread()) return false;
        gui_tid_.store(thread);
        // Widgets of destroyed windows go here, where no handler of theirs runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Queued mirror work is applied before any wait, so a window change that was just made is
        // shown before the thread sleeps.
        Flush();
        // A Wake that came since the last wait returns at once, without entering the loop.
        if (woken_.exchange(false)) return true;
        if (timeout_ms == 0) {
            // A zero timeout only polls: pending events are handled and nothing blocks.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } else {
            if (timeout_ms != kInfinite) {
                // The timeout is turned into real time by the program's clock and rounded up, so
                // 2.3 real ms starts a 3 ms timer. The timer firing is itself an event, and it
                // ends WaitForMoreEvents. kInfinite starts no timer.
                const auto real = SystemClock().RealDuration(timeout_ms);
                const auto ms = std::chrono::ceil<std::chrono::milliseconds>(real).count();
                // The value is clamped to 0 through 2^30 ms to fit the int that QTimer takes.
                wait_timer_->start(static_cast<int>(std::clamp<long long>(ms, 0, 1 << 30)));
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            wait_timer_->stop();
        }
        // A wake that arrived during this wait is consumed here, since the wait has already ended.
        woken_.store(false);
        return true;
    }

    void Wake(ThreadId thread) override {
        const ThreadId gui = gui_tid_.load();
        // Wakes are meant only for the GUI thread. Until WaitForWork or Flush records that
        // thread's id, every wake is accepted.
        if (gui != 0 && thread != gui) return;
        // Only the first wake since the last consumed one posts an event, so a burst of wakes
        // posts one.
        if (!woken_.exchange(true)) QCoreApplication::postEvent(bridge_, new QEvent(kWakeEvent));
    }

    // --- Mirroring -------------------------------------------------------
    void OnWindowCreated(HWND hwnd) override {
        // Mirroring calls come from any thread and are only queued; the widgets are touched later,
        // in Flush on the GUI thread.
        Push(PendingOp{PendingOp::Kind::Create, hwnd, 0, {}});
    }
    void OnWindowDestroyed(HWND hwnd) override {
        Push(PendingOp{PendingOp::Kind::Destroy, hwnd, 0, {}});
    }
    void OnWindowChanged(HWND hwnd, std::uint32_t changes) override {
        Push(PendingOp{PendingOp::Kind::Change, hwnd, changes, {}});
    }

    // --- Message boxes ---------------------------------------------------
    bool BeginMessageBox(const MessageBoxRequest& request) override {
        // The request is copied and shown later on the GUI thread. Its answer comes back through
        // CompleteMessageBox, so this always reports that the box was started.
        Push(PendingOp{PendingOp::Kind::Box, 0, 0, std::make_shared<MessageBoxRequest>(request)});
        return true;
    }

    // --- Screenshots -----------------------------------------------------
    bool SaveScreenshot(HWND top, const std::filesystem::path& png) override {
        // On the GUI thread the capture runs directly. From another thread it is queued to the GUI
        // thread and awaited for at most kScreenshotWaitMs.
        if (OnGuiThread()) return Capture(top, png);
        struct Wait {
            std::mutex mu;
            std::condition_variable cv;
            bool done = false;
            bool ok = false;
        };
        // The shared Wait keeps the result alive for the queued call even when the waiter has
        // already given up.
        auto wait = std::make_shared<Wait>();
        QMetaObject::invokeMethod(
            bridge_,
            [this, wait, top, png] {
                const bool ok = Capture(top, png);
                std::lock_guard lock(wait->mu);
                wait->done = true;
                wait->ok = ok;
                wait->cv.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(wait->mu);
        SystemClock().WaitFor(wait->cv, lock, kScreenshotWaitMs, [&] { return wait->done; });
        // A timeout reports failure even if the capture finishes later.
        return wait->done && wait->ok;
    }

    // --- Notification area -----------------------------------------------
    bool HasNotificationArea() override { return tray_available_.load(); }

    void OnTrayIconChanged(HWND hwnd, UINT id) override {
        // Queued to the GUI thread, where the Qt tray icons live.
        QMetaObject::invokeMethod(
            bridge_, [this, hwnd, id] { SyncTrayIcon(hwnd, id); }, Qt::QueuedConnection);
    }

    // --- ViewHost --------------------------------------------------------
    void Report(HWND hwnd, std::function<void()> action) override {
        // Runs the action on the window's own thread and then queues a full refresh of its view,
        // so the widget shows what the action changed. When the thread is unknown or posting
        // fails, only the refresh is queued and the action does not run.
        View* v = FindView(hwnd);
        const ThreadId thread = v ? v->thread() : GetWindowThreadId(hwnd);
        auto task = [this, hwnd, action = std::move(action)] {
            action();
            Push(PendingOp{PendingOp::Kind::Change, hwnd, kAllChanges, {}});
        };
        if (thread == 0 || !PostTask(thread, std::move(task))) {
            Push(PendingOp{PendingOp::Kind::Change, hwnd, kAllChanges, {}});
        }
    }

    // Maps a click on a Qt widget to client coordinates of its top-level view: directly when the
    // widget lies inside the client container, otherwise through global coordinates. The click is
    // then replayed as a window-system click on that window's thread.
    void ReportClick(QWidget* widget, QPoint local) override {
        View* top = ViewOfWidget(*this, widget ? widget->window() : nullptr);
        if (!top) return;
        QWidget* client = top->container();
        QPoint p = (client == widget || client->isAncestorOf(widget))
                       ? widget->mapTo(client, local)
                       : client->mapFromGlobal(widget->mapToGlobal(local));
        const HWND h = top->hwnd();
        Report(h, [h, p] { input::ClickAt(h, POINT{p.x(), p.y()}); });
    }

    // Collects the style of every cell of a rows by columns grid of a list. When the list belongs
    // to the GUI thread's window-system thread, the styles are computed and applied at once.
    // Otherwise they are computed on the list's thread and handed back to the GUI thread.
    void RequestCellStyles(HWND list, int rows, int columns) override {
        View* v = FindView(list);
        if (!v) return;
        auto compute = [list, rows, columns] {
            std::vector<std::vector<ListCellStyle>> out(static_cast<std::size_t>(rows));
            for (int r = 0; r < rows; ++r) {
                auto& row = out[static_cast<std::size_t>(r)];
                row.reserve(static_cast<std::size_t>(columns));
                for (int c = 0; c < columns; ++c)
                    row.push_back(listview::GetCellStyle(list, r, c));
            }
            return out;
        };
        if (v->thread() == gui_tid_.load()) {
            v->SetCellStyles(compute());
            return;
        }
        // The hook runs on the list's own thread; the answer comes back here.
        PostTask(v->thread(), [this, list, compute] {
            auto styles = compute();
            QMetaObject::invokeMethod(
                bridge_,
                [this, list, styles = std::move(styles)]() mutable {
                    // The view is looked up again here, because the list may have been destroyed
                    // while the styles were computed.
                    if (View* view = FindView(list)) view->SetCellStyles(std::move(styles));
                },
                Qt::QueuedConnection);
        });
    }

    View* FindView(HWND hwnd) override {
        auto it = views_.find(hwnd);
        // A view whose widget Qt has already deleted counts as missing, because the QPointer in
        // its Entry has turned null.
        if (it == views_.end() || !it->second.widget) return nullptr;
        return it->second.view;
    }

    // --- GUI thread ------------------------------------------------------
    void Flush() {
        // The whole queue is taken under the lock, and flush_posted_ is cleared so that the next
        // Push posts a new flush event. The work runs without the lock, so it may queue more.
        std::vector<PendingOp> ops;
        {
            std::lock_guard lock(pending_mu_);
            ops.swap(pending_);
            flush_posted_ = false;
        }
        if (ops.empty()) return;
        // The first flush records the GUI thread's window-system id when no WaitForWork has done
        // so yet.
        if (gui_tid_.load() == 0) gui_tid_.store(GetCurrentThreadId());
        // Change bits are merged per window and applied once, after all ops. Change(A, text)
        // followed by Change(A, position) gives one Apply with both bits.
        std::vector<std::pair<HWND, std::uint32_t>> dirty;
        auto mark = [&dirty](HWND h, std::uint32_t bits) {
            for (auto& d : dirty) {
                if (d.first == h) {
                    d.second |= bits;
                    return;
                }
            }
            dirty.emplace_back(h, bits);
        };
        auto unmark = [&dirty](HWND h) {
            dirty.erase(std::remove_if(dirty.begin(), dirty.end(),
                                       [h](const auto& d) { return d.first == h; }),
                        dirty.end());
        };
        for (const PendingOp& op : ops) {
            switch (op.kind) {
                case PendingOp::Kind::Create:
                    // Create and Destroy drop the window's earlier change bits: a new view is
                    // built from a full snapshot, and a destroyed one has nothing left to update.
                    unmark(op.hwnd);
                    EnsureView(op.hwnd, 0);
                    break;
                case PendingOp::Kind::Destroy:
                    unmark(op.hwnd);
                    DestroyView(op.hwnd);
                    break;
                case PendingOp::Kind::Change:
                    if (FindView(op.hwnd)) {
                        mark(op.hwnd, op.changes);
                    } else {
                        // A change to a window with no view yet builds that view, with every
                        // change applied.
                        EnsureView(op.hwnd, 0);
                    }
                    break;
                case PendingOp::Kind::Box:
                    ShowBox(*op.box);
                    break;
            }
        }
        for (const auto& [hwnd, bits] : dirty) {
            View* v = FindView(hwnd);
            // Windows that are gone, or that have no snapshot by now, are skipped.
            if (!v) continue;
            WindowSnapshot s;
            if (!GetWindowSnapshot(hwnd, &s)) continue;
            v->Apply(s, bits);
            if (bits & kChangeFocus) ApplyFocus(v);
        }
    }

    bool InputRefused(View* v) {
        // Walks up through at most 64 views until a top-level one. Input is refused when the view,
        // or any ancestor up to and including the top level, refuses it. A parent without a view
        // ends the walk with false.
        for (int depth = 0; v && depth < 64; ++depth) {
            if (v->refuses_input()) return true;
            if (v->top_level()) return false;
            v = FindView(v->parent());
        }
        return false;
    }

    bool HandleKey(View* v, QKeyEvent* e);
    bool HandleKeyRelease(QKeyEvent* e) {
        // A release is swallowed when a press of that key was swallowed. Only a release that is
        // not an auto-repeat removes one recorded press.
        auto it = swallowed_keys_.find(e->key());
        if (it == swallowed_keys_.end()) return false;
        if (!e->isAutoRepeat()) swallowed_keys_.erase(it);
        return true;
    }

    void ReportMouseFocus(View* v) {
        // A mouse click that focused a control moves the window-system focus to it, on the
        // control's thread. Windows and dialogs are skipped.
        if (v->kind() == ControlKind::Window || v->kind() == ControlKind::Dialog) return;
        const HWND h = v->hwnd();
        Report(h, [h] {
            if (GetFocus() != h) input::Focus(h);
        });
    }

    bool IsBoxWithoutEscape(QWidget* w) const {
        QWidget* top = w ? w->window() : nullptr;
        // Boxes without Cancel carry the ovNoEscape property that ShowBox sets.
        return top && top->property("ovNoEscape").toBool();
    }

  private:
    struct Entry {
        View* view = nullptr;
        // Turns null when Qt deletes the widget, which FindView relies on.
        QPointer<QWidget> widget;
    };

    bool OnGuiThread() const { return QThread::currentThread() == gui_thread_; }

    void Push(PendingOp op) {
        // Only the first op since the last flush posts an event; later ones are handled by that
        // same flush.
        bool post = false;
        {
            std::lock_guard lock(pending_mu_);
            pending_.push_back(std::move(op));
            if (!flush_posted_) {
                flush_posted_ = true;
                post = true;
            }
        }
        if (post) QCoreApplication::postEvent(bridge_, new QEvent(kFlushEvent));
    }

    View* EnsureView(HWND hwnd, int depth) {
        // Builds the view of a window, and first the views of its parents, so that the widget gets
        // its parent's container; the recursion stops after 64 levels. Returns null when the
        // window or any parent has no snapshot.
        if (View* v = FindView(hwnd)) return v;
        // A stale entry whose widget was deleted is dropped before the view is rebuilt.
        views_.erase(hwnd);
        WindowSnapshot s;
        if (depth > 64 || !GetWindowSnapshot(hwnd, &s)) return nullptr;
        QWidget* parent = nullptr;
        if (s.parent) {
            View* pv = EnsureView(s.parent, depth + 1);
            if (!pv) return nullptr;
            parent = pv->container();
        }
        View* v = CreateView(*this, s, parent);
        views_[hwnd] = Entry{v, QPointer<QWidget>(v->widget())};
        v->Apply(s, kAllChanges);
        ApplyFocus(v);
        return v;
    }

    void DestroyView(HWND hwnd) {
        auto it = views_.find(hwnd);
        if (it == views_.end()) return;
        QPointer<QWidget> w = it->second.widget;
        views_.erase(it);
        if (!w) return;
        // The hwnd property is cleared and signals are blocked first, so the widget reports
        // nothing more for the dead window. The deletion itself happens in WaitForWork's
        // DeferredDelete pass or in the event loop.
        w->setProperty(kHwndProperty, QVariant());
        w->blockSignals(true);
        w->hide();
        w->deleteLater();
    }

    // The focus lives per thread in the window system; only the GUI
    // thread's own can be read here.
    void ApplyFocus(View* v) {
        // Qt focus follows the window-system focus: the matching widget takes focus, and when no
        // window has focus a focused widget gives it up. An unfocused widget is left alone.
        if (v->thread() != gui_tid_.load()) return;
        QWidget* w = v->widget();
        const HWND focus = GetFocus();
        if (focus == v->hwnd()) {
            if (!w->hasFocus()) {
                // The window system moved the focus (Tab, a page shown, the
                // program): the style shows where it went, as after Tab.
                w->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
                w->setFocus(Qt::OtherFocusReason);
            }
        } else if (focus == 0 && w->hasFocus()) {
            w->clearFocus();
        }
    }

    void ShowBox(const MessageBoxRequest& r);
    void SaveBoxScreenshot(QWidget* box, std::uint64_t id);
    bool Capture(HWND top, const std::filesystem::path& png);

    void WatchScreen(QScreen* s) {
        auto refresh = [this] { ReadDesktop(); };
        // Changes to each screen's geometry, work area or DPI reread the desktop.
        QObject::connect(s, &QScreen::geometryChanged, bridge_, refresh);
        QObject::connect(s, &QScreen::availableGeometryChanged, bridge_, refresh);
        QObject::connect(s, &QScreen::logicalDotsPerInchChanged, bridge_, refresh);
    }

    // Screens, DPI, colours and the scroll bar width, read on the GUI thread
    // for callers on any thread.
    // GUI thread: makes the Qt icon look like the window system's icon (hwnd,
    // id), or removes it when that one is gone. Qt reports the clicks.
    void SyncTrayIcon(HWND hwnd, UINT id) {
        const auto key = std::make_pair(hwnd, id);
        auto it = tray_icons_.find(key);
        TrayIconSnapshot icon;
        // When the window system no longer has the icon, the Qt icon is removed, if one exists.
        if (!GetTrayIcon(hwnd, id, &icon)) {
            if (it == tray_icons_.end()) return;
            it->second->hide();
            it->second->deleteLater();
            tray_icons_.erase(it);
            return;
        }
        QSystemTrayIcon* tray = it != tray_icons_.end() ? it->second : nullptr;
        if (!tray) {
            // A Qt icon is created once per window and id and is owned by the bridge. Qt's
            // activation reasons become window-system messages: a single click as left button up,
            // a double click as left double click, and a context request as right button up.
            tray = new QSystemTrayIcon(bridge_);
            QObject::connect(tray, &QSystemTrayIcon::activated, bridge_,
                             [hwnd, id](QSystemTrayIcon::ActivationReason reason) {
                                 switch (reason) {
                                     case QSystemTrayIcon::Trigger:
                                         ClickTrayIcon(hwnd, id, WM_LBUTTONUP);
                                         break;
                                     case QSystemTrayIcon::DoubleClick:
                                         ClickTrayIcon(hwnd, id, WM_LBUTTONDBLCLK);
                                         break;
                                     case QSystemTrayIcon::Context:
                                         ClickTrayIcon(hwnd, id, WM_RBUTTONUP);
                                         break;
                                     default:
                                         break;
                                 }
                             });
            tray_icons_.emplace(key, tray);
        }
        const QPixmap pixmap = icon.icon ? ToPixmap(icon.icon) : QPixmap();
        // Qt shows no icon without a picture.
        tray->setIcon(pixmap.isNull() ? qApp->style()->standardIcon(QStyle::SP_ComputerIcon)
                                      : QIcon(pixmap));
        tray->setToolTip(ToQ(icon.tip));
        tray->show();
    }

    void ReadDesktop() {
        // Runs on the GUI thread and publishes the results under desktop_mu_ for callers on any
        // thread.
        tray_available_.store(QSystemTrayIcon::isSystemTrayAvailable());
        std::vector<MonitorInfo> monitors;
        const QScreen* primary = QGuiApplication::primaryScreen();
        for (const QScreen* s : QGuiApplication::screens()) {
            MonitorInfo m;
            const QRect g = s->geometry();
            const QRect a = s->availableGeometry();
            m.area = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
            m.work_area = RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
            m.primary = s == primary;
            if (m.primary) {
                // The primary screen always comes first in the list.
                monitors.insert(monitors.begin(), m);
            } else {
                monitors.push_back(m);
            }
        }
        // When Qt reports no screens, a single primary monitor of 1024 by 768 at the origin is
        // reported.
        if (monitors.empty()) {
            MonitorInfo m;
            m.area = RECT{0, 0, 1024, 768};
            m.work_area = m.area;
            m.primary = true;
            monitors.push_back(m);
        }
        // The DPI is rounded to the nearest integer and kept at least 1, so 95.6 gives 96. Without
        // a primary screen it is 96.
        const int dpi =
            primary ? std::max(1, static_cast<int>(primary->logicalDotsPerInchX() + 0.5)) : 96;
        const QPalette pal = QApplication::palette();
        auto ref = [](const QColor& c) {
            return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()),
                       static_cast<BYTE>(c.blue()));
        };
        std::map<int, COLORREF> colors{
            {COLOR_WINDOW, ref(pal.color(QPalette::Base))},
            {COLOR_WINDOWTEXT, ref(pal.color(QPalette::Text))},
            {COLOR_BTNFACE, ref(pal.color(QPalette::Button))},
            {COLOR_HIGHLIGHT, ref(pal.color(QPalette::Highlight))},
        };
        const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Font defaults use the vertical DPI, rounded in the same way, and the system's general
        // font family.
        SetFontDefaults(primary ? static_cast<int>(primary->logicalDotsPerInchY() + 0.5) : 96,
                        QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        {
            // Metrics measured under the old desktop settings are dropped. font_mu_ is released
            // before desktop_mu_ is taken, so the two locks are never held together.
            std::lock_guard lock(font_mu_);
            metrics_.clear();
        }
        std::lock_guard lock(desktop_mu_);
        monitors_ = std::move(monitors);
        dpi_ = dpi;
        colors_ = std::move(colors);
        scroll_bar_ = bar;
    }

    QThread* gui_thread_ = nullptr;
    Bridge* bridge_ = nullptr;
    QTimer* wait_timer_ = nullptr;
    // The window-system id of the GUI thread; it is 0 until WaitForWork or Flush sets it.
    std::atomic<ThreadId> gui_tid_{0};
    // Set by Wake and consumed by WaitForWork, which keeps at most one wake event in flight.
    std::atomic<bool> woken_{false};

    std::mutex pending_mu_;
    std::vector<PendingOp> pending_;
    // True while a flush event is posted but not yet run; guarded by pending_mu_.
    bool flush_posted_ = false;

    std::unordered_map<HWND, Entry> views_;  // GUI thread only
    // Qt key codes whose presses were swallowed, one entry per press, so that their releases are
    // swallowed too.
    std::multiset<int> swallowed_keys_;      // GUI thread only

    std::mutex font_mu_;
    std::map<FontKey, FontMetrics> metrics_;

    std::atomic<bool> tray_available_{false};
    // Icons of the notification area by window and number (GUI thread).
    std::map<std::pair<HWND, UINT>, QSystemTrayIcon*> tray_icons_;

    std::mutex desktop_mu_;
    std::vector<MonitorInfo> monitors_;
    int dpi_ = 96;
    int scroll_bar_ = 16;
    std::map<int, COLORREF> colors_;

    friend class Bridge;
};

bool Bridge::event(QEvent* e) {
    if (e->type() == kFlushEvent) {
        backend_->Flush();
        return true;
    }
    // A wake event carries no work; its arrival alone ends the loop's wait.
    if (e->type() == kWakeEvent) return true;  // waking the loop was the point
    return QObject::event(e);
}

bool Bridge::eventFilter(QObject* watched, QEvent* e) {
    // Only mouse, wheel, key, context-menu and focus-in events are examined; all other events
    // pass. Returning true stops an event before the widget sees it.
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::FocusIn:
            break;
        default:
            return false;
    }
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (e->type() == QEvent::KeyPress && backend_->IsBoxWithoutEscape(w) &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        return true;  // a box without Cancel ignores Esc, as on the original platform
    }
    View* v = ViewOfWidget(*backend_, w);
    if (!v) return false;
    // Focus changes are never blocked; a focus that came from a mouse click is only reported.
    if (e->type() == QEvent::FocusIn) {
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason)
            backend_->ReportMouseFocus(v);
        return false;
    }
    // Input to a view under a window that refuses input is dropped entirely.
    if (backend_->InputRefused(v)) return true;
    if (e->type() == QEvent::KeyPress) return backend_->HandleKey(v, static_cast<QKeyEvent*>(e));
    if (e->type() == QEvent::KeyRelease)
        return backend_->HandleKeyRelease(static_cast<QKeyEvent*>(e));
    return false;
}

// Every key press goes to the window system (message filters, accelerators
// and dialog keys see it). The widget handles it as well only where the
// window system's control leaves the key alone: typing and caret movement in
// edit fields, the fields of date-time pickers and address controls.
bool QtBackend::HandleKey(View* v, QKeyEvent* e) {
    const UINT vk = ToVirtualKey(e->key());
    // Keys with no window-system code, and lone Shift, Ctrl or Alt presses, are left to Qt and not
    // reported.
    if (vk == 0 || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return false;
    const UINT mods = ToModifiers(e->modifiers());
    const ControlKind kind = v->kind();
    // own means that Qt's widget must not act on the key. Tab, Enter, Esc, F1 to F24, any Alt
    // combination, Page Up and Page Down always belong to the window system.
    bool own = vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE ||
               (vk >= VK_F1 && vk < VK_F1 + 24) || (mods & input::kAlt) != 0 || vk == VK_PRIOR ||
               vk == VK_NEXT;
    switch (kind) {
        case ControlKind::Edit:
            break;
        case ControlKind::DateTime:
        case ControlKind::IpAddress:
            break;
        case ControlKind::ComboBox:
        case ControlKind::DropDownList:
            // The window system moves the selection with these.
            own = own || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END;
            break;
        default:
            // Buttons (Space clicks them), lists, tabs, statics and frames.
            own = true;
            break;
    }
    const HWND h = v->hwnd();
    // For controls, the window-system focus is moved to the control first, so the key reaches the
    // same control that Qt focused.
    const bool control = !(kind == ControlKind::Window || kind == ControlKind::Dialog);
    Report(h, [h, vk, mods, control] {
        if (control && GetFocus() != h) input::Focus(h);
        input::KeyPress(h, vk, mods);
    });
    // Keys the widget may also handle pass on to it. A swallowed key is recorded so that
    // HandleKeyRelease drops its release.
    if (!own) return false;
    swallowed_keys_.insert(e->key());
    return true;
}

void QtBackend::ShowBox(const MessageBoxRequest& r) {
    auto* box = new QMessageBox();
    // The box is not deleted on close; every path below hides it and deletes it with deleteLater.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowTitle(ToQ(r.caption));
    // Box texts carry values from outside (printer names, replies): never
    // read them as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(ToQ(r.text));
    // Only the icon bits choose the icon: hand is critical, exclamation is a warning, asterisk is
    // information, and anything else shows no icon.
    switch (r.flags & MB_ICONMASK) {
        case MB_ICONHAND:
            box->setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box->setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box->setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box->setIcon(QMessageBox::Information);
            break;
        default:
            box->setIcon(QMessageBox::NoIcon);
            break;
    }
    // Maps each Qt button back to its window-system answer. It is shared so that the finished
    // handler can use it after this call returns.
    auto answers = std::make_shared<std::map<QAbstractButton*, int>>();
    QAbstractButton* cancel = nullptr;
    QAbstractButton* def = nullptr;
    const std::vector<int> buttons = msgbox::Buttons(r.flags);
    const int default_answer = msgbox::DefaultAnswer(r.flags);
    for (int id : buttons) {
        // Any id other than cancel, yes or no becomes an Ok button.
        QMessageBox::StandardButton sb = QMessageBox::Ok;
        switch (id) {
            case IDCANCEL:
                sb = QMessageBox::Cancel;
                break;
            case IDYES:
                sb = QMessageBox::Yes;
                break;
            case IDNO:
                sb = QMessageBox::No;
                break;
            default:
                sb = QMessageBox::Ok;
                break;
        }
        QPushButton* b = box->addButton(sb);
        // The program's own words for the button, else Qt's.
        if (const std::u16string text = msgbox::ButtonText(id); !text.empty())
            b->setText(ToQ(text));
        (*answers)[b] = id;
        if (id == IDCANCEL) cancel = b;
        if (id == default_answer) def = b;
    }
    if (def) box->setDefaultButton(static_cast<QPushButton*>(def));
    // Esc chooses Cancel when the box has one, and a one-button box takes Esc as that button.
    // Other boxes, such as Yes/No, get no escape button: the bridge filters the key, and the title
    // bar has no close button.
    if (cancel) {
        box->setEscapeButton(cancel);
    } else if (buttons.size() == 1) {
        box->setEscapeButton(box->buttons().value(0));
    } else {
        // Yes/No: neither Esc nor the close box answers.
        box->setProperty("ovNoEscape", true);
        box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
    if (r.flags & (MB_TOPMOST | MB_SYSTEMMODAL)) box->setWindowFlag(Qt::WindowStaysOnTopHint);

    QWidget* owner = nullptr;
    // The box is placed over the top-level window of the owner's view, when the owner has one.
    if (View* ov = FindView(r.owner)) owner = ov->widget() ? ov->widget()->window() : nullptr;
    const std::uint64_t id = r.id;
    box->adjustSize();
    // A scripted box is shown only long enough for its screenshot and is answered with the
    // scripted value; no handler is connected.
    if (r.scripted_answer) {
        // Shown for its picture only, and answered at once.
        box->show();
        SaveBoxScreenshot(box, id);
        box->hide();
        box->deleteLater();
        CompleteMessageBox(id, *r.scripted_answer);
        return;
    }
    auto done = std::make_shared<bool>(false);
    QObject::connect(box, &QDialog::finished, box,
                     [box, answers, id, done, default_answer, cancel](int) {
                         // done guards against a second finished signal.
                         if (*done) return;
                         *done = true;
                         QAbstractButton* b = box->clickedButton();
                         // Without a clicked button, the answer is Cancel when the box has one,
                         // and otherwise the default answer.
                         if (!b) b = cancel;
                         auto it = b ? answers->find(b) : answers->end();
                         const int answer = it != answers->end() ? it->second : default_answer;
                         box->hide();
                         box->deleteLater();
                         CompleteMessageBox(id, answer);
                     });
    if (owner) {
        // winId creates the native windows, so that both have the QWindow handles that
        // setTransientParent needs.
        box->winId();
        owner->winId();
        if (box->windowHandle() && owner->windowHandle()) {
            box->windowHandle()->setTransientParent(owner->windowHandle());
        }
        const QRect og = owner->frameGeometry();
        // The box is centred over the owner's frame: an owner centred at (500, 400) with a 300 by
        // 120 box gives a top-left of (350, 340).
        box->move(og.center() - QPoint(box->width() / 2, box->height() / 2));
    }
    box->show();
    box->raise();
    box->activateWindow();
    // The picture is taken right after the box is shown, before any answer.
    SaveBoxScreenshot(box, id);
}

// With OV_SCREENSHOT_DIR set, boxes are kept as pictures next to the
// windows' ones ("msgbox_<id>.png").
void QtBackend::SaveBoxScreenshot(QWidget* box, std::uint64_t id) {
    const char* dir = std::getenv("OV_SCREENSHOT_DIR");
    // An unset or empty OV_SCREENSHOT_DIR saves nothing. Directory creation errors are ignored,
    // and a failed save goes unreported.
    if (!dir || !*dir) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path png =
        std::filesystem::path(dir) / ("msgbox_" + std::to_string(id) + ".png");
    box->grab().save(QString::fromStdString(png.string()), "PNG");
}

bool QtBackend::Capture(HWND top, const std::filesystem::path& png) {
    // Pending mirror work and posted events are applied first, so the picture shows the window's
    // current state.
    Flush();
    QCoreApplication::sendPostedEvents();
    View* v = FindView(top);
    // Only a top-level window with a view can be captured. Missing parent directories of the file
    // are created.
    if (!v || !v->top_level()) return false;
    const QImage image = v->Screenshot();
    if (image.isNull()) return false;
    std::error_code ec;
    if (png.has_parent_path()) std::filesystem::create_directories(png.parent_path(), ec);
    return image.save(QString::fromStdString(png.string()), "PNG");
}

// Qt writes warnings to stderr; this system logs nothing.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

Backend* CreateBackend(const char* platform) {
    // The "offscreen" platform forces Qt's offscreen plugin and skips the display check. Without
    // it, a new Qt application is created only when a display is reachable.
    if (platform && std::strcmp(platform, "offscreen") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (!QCoreApplication::instance() && !DisplayAvailable()) {
        return nullptr;
    }
    QCoreApplication* existing = QCoreApplication::instance();
    // An existing Qt instance is used only when it is a widget application running on this thread;
    // otherwise null is returned.
    if (existing) {
        // Another part of the process runs Qt: share it when it can show
        // widgets and runs on this thread.
        if (!qobject_cast<QApplication*>(existing) ||
            existing->thread() != QThread::currentThread()) {
            return nullptr;
        }
    } else {
        // The handler is installed before the application is built, so Qt's startup warnings are
        // silenced too.
        qInstallMessageHandler(QuietMessages);
        // argc and argv are static because QApplication requires them to stay valid for its whole
        // lifetime.
        static int argc = 1;
        static char name[] = "ovui";
        static char* argv[] = {name, nullptr};
        auto* app = new QApplication(argc, argv);
        // Closing the last window must not quit the application, because the Qt windows only
        // mirror the window system's windows.
        app->setQuitOnLastWindowClosed(false);
        // Standard button texts in the desktop's language, as the original
        // platform shows them.
        auto* translator = new QTranslator(app);
        // The Qt base translations for the current locale are loaded when they are found;
        // otherwise Qt's built-in texts stay.
        if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
        }
    }
    // Constructed on this thread, which therefore becomes the GUI thread.
    return new QtBackend();
}

}  // namespace
}  // namespace ov::ui::qt

// C linkage and default visibility let the entry point be looked up at run time by its plain name,
// for example with dlsym.
extern "C" __attribute__((visibility("default"))) ov::ui::Backend* ovui_qt_create_backend(
    const char* platform) {
    return ov::ui::qt::CreateBackend(platform);
}
