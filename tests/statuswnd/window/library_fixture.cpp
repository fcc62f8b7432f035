/*
 * Supplies the status manager library that the real status window library loads, plus the fixture
 * that drives that library. Each entry is a plain C function that records into, or forwards to,
 * the one FakeSrm reached through g_srm; FakeSrmEntries hands them to the loader under their
 * export names. SetUp installs the in-memory registry, spooler and loader as process defaults and
 * adds one queue whose driver has a model key. It then opens libovsw27z.so and resolves its five
 * exports, all of which must be found. TearDown destroys windows still alive before unloading and
 * then clears the defaults, while the remaining helpers pump the headless queue and read or write
 * the per-printer HKCU values.
 */
#include "tests/statuswnd/window/library_fixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/spooler/spooler.h"
#include "platform/text/text.h"

namespace ov::sw::testing {
namespace {

// The library's entries are plain functions: they reach the test's state here.
FakeSrm* g_srm = nullptr;

// Handles are recorded only while a FakeSrm is installed.
void Seen(OVSRM_HANDLE handle) {
    if (g_srm) g_srm->handles_seen.push_back(handle);
}

// Every open is recorded before its result is chosen, so failing opens show up in opens too, and a
// null printer is recorded as an empty name.
extern "C" int FakeOpenManagerExW(const char16_t* printer, std::uint32_t reserved,
                                  std::uint32_t mode, OVSRM_HANDLE* handle) {
    g_srm->opens.push_back({printer ? printer : u"", reserved, mode});
    if (g_srm->open_result != OVSRM_OK) return g_srm->open_result;
    *handle = g_srm->open_gives_no_handle ? nullptr : kManagerHandle;
    return OVSRM_OK;
}

extern "C" int FakeCloseManager(OVSRM_HANDLE handle) {
    // Every close succeeds and is only recorded.
    g_srm->closes.push_back(handle);
    return OVSRM_OK;
}

extern "C" int FakeGetPrinterStatusW(OVSRM_HANDLE handle, const char16_t* key, void* buffer,
                                     std::uint32_t size, std::uint32_t* needed) {
    Seen(handle);
    // FakeStatusManager answers with the values served to it and fills in the size needed.
    return g_srm->manager.GetPrinterStatus(key, buffer, size, needed);
}

extern "C" int FakeSetPrinterStatusDirectW(OVSRM_HANDLE handle, const char16_t*, const void*,
                                           std::uint32_t) {
    Seen(handle);
    // Accepted without storing anything, so the served values stay as they were.
    return OVSRM_OK;
}

extern "C" int FakeSetReqPrinterStatusMsgW(OVSRM_HANDLE handle, const char16_t* request,
                                           const char16_t* keys, std::uint32_t keys_bytes,
                                           OVSRM_HWND window, std::uint32_t message,
                                           std::uint32_t* request_id) {
    Seen(handle);
    return g_srm->manager.SetReqPrinterStatusMsg(request, keys, keys_bytes, window, message,
                                                 request_id);
}

extern "C" int FakeResSetPrinterStatus(OVSRM_HANDLE handle, std::uint32_t request_id,
                                       std::uint32_t* reserved1, std::uint32_t* reserved2) {
    Seen(handle);
    return g_srm->manager.ResSetPrinterStatus(request_id, reserved1, reserved2);
}

extern "C" int FakeUpdatePrinterStatusW(OVSRM_HANDLE handle, const char16_t*) {
    // Accepted without effect.
    Seen(handle);
    return OVSRM_OK;
}

extern "C" int FakeSetNotificationMsgW(OVSRM_HANDLE handle, const char16_t*, OVSRM_HWND,
                                       std::uint32_t, std::uint32_t*) {
    // Accepted without registering anything; only the Ex form below reaches the manager.
    Seen(handle);
    return OVSRM_OK;
}

extern "C" int FakeSetNotificationMsgExW(OVSRM_HANDLE handle, std::uint32_t count,
                                         const char16_t* keys, OVSRM_HWND window,
                                         const std::uint32_t* messages,
                                         std::uint32_t* notification_id) {
    Seen(handle);
    // The manager keeps the registrations made through this form and can remove them again by id.
    return g_srm->manager.SetNotificationMsgEx(count, keys, window, messages, notification_id);
}

extern "C" int FakeKillNotificationMsg(OVSRM_HANDLE handle, std::uint32_t notification_id) {
    Seen(handle);
    return g_srm->manager.KillNotificationMsg(notification_id);
}

extern "C" int FakeRegSetValueHKLM(const char* subkey, const char* name, std::uint32_t type,
                                   const void* data, std::uint32_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The data is copied with its given size, and null texts are recorded as empty strings.
    g_srm->machine_writes.push_back({subkey ? subkey : "", name ? name : "", type,
                                     std::vector<std::uint8_t>(bytes, bytes + size)});
    return OVSRM_OK;
}

template <class F>
sys::FarProc Proc(F f) {
    // The loader holds every entry as one pointer type; the library must cast it back to the
    // entry's real signature before calling.
    return reinterpret_cast<sys::FarProc>(f);
}

}  // namespace

std::map<std::string, sys::FarProc> FakeSrmEntries(FakeSrm* srm) {
    // Installing srm here makes it the target of every entry until the next call, so only one
    // FakeSrm is served at a time.
    g_srm = srm;
    return {
        {"OpenManagerExW", Proc(&FakeOpenManagerExW)},
        {"CloseManager", Proc(&FakeCloseManager)},
        {"GetPrinterStatusW", Proc(&FakeGetPrinterStatusW)},
        {"SetPrinterStatusDirectW", Proc(&FakeSetPrinterStatusDirectW)},
        {"SetReqPrinterStatusMsgW", Proc(&FakeSetReqPrinterStatusMsgW)},
        {"ResSetPrinterStatus", Proc(&FakeResSetPrinterStatus)},
        {"UpdatePrinterStatusW", Proc(&FakeUpdatePrinterStatusW)},
        {"SetNotificationMsgW", Proc(&FakeSetNotificationMsgW)},
        {"SetNotificationMsgExW", Proc(&FakeSetNotificationMsgExW)},
        {"KillNotificationMsg", Proc(&FakeKillNotificationMsg)},
        {"RegSetValueHKLM", Proc(&FakeRegSetValueHKLM)},
    };
}

std::string LibraryPath() {
    const char* bin = std::getenv("OV_TEST_BIN");
    // With OV_TEST_BIN unset or empty, the path becomes "./lib/libovsw27z.so", relative to the
    // working directory.
    return (std::filesystem::path(bin && *bin ? bin : ".") / "lib" / "libovsw27z.so").string();
}

void StatusWindowLibraryTest::SetUp() {
    // The registry, spooler and loader all become defaults before the library is opened below.
    scoped_registry_ = std::make_unique<reg::ScopedDefaultRegistry>(registry_);
    spool::SetDefaultSpooler(spooler_);
    // The library looks its status manager up by this name through the loader installed next.
    loader_->AddLibrary(u"OVSRM.DLL", FakeSrmEntries(&srm_));
    sys::SetDefaultLibraryLoader(loader_);

    spooler_->AddLocalPort(u"USB001");
    spool::PrinterInfo2 queue;
    queue.printer_name = kPrinterW;
    queue.port_name = u"USB001";
    queue.driver_name = kDriver;
    spooler_->AddQueue(queue);
    // Only the driver's key is created, with no value in it.
    reg::UniqueKey model;
    ASSERT_EQ(
        reg::CreateKey(*registry_, reg::HKEY_LOCAL_MACHINE,
                       std::u16string(u"Software\\Orvo\\Vigilor\\Printers\\") + kDriver, &model),
        reg::ERROR_SUCCESS);

    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here and dlerror names
    // it.
    library_ = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    initialize_ =
        reinterpret_cast<PFN_InitializeStatusWindowEx>(dlsym(library_, "InitializeStatusWindowEx"));
    display_ = reinterpret_cast<PFN_DisplayStatusWindow>(dlsym(library_, "DisplayStatusWindow"));
    close_ = reinterpret_cast<PFN_CloseStatusWindow>(dlsym(library_, "CloseStatusWindow"));
    destroy_ = reinterpret_cast<PFN_DestroyStatusWindow>(dlsym(library_, "DestroyStatusWindow"));
    table_ = reinterpret_cast<PFN_GetPSWStatusTable>(dlsym(library_, "GetPSWStatusTable"));
    // All five exports must resolve, or no test runs.
    ASSERT_TRUE(initialize_ && display_ && close_ && destroy_ && table_);
}

void StatusWindowLibraryTest::TearDown() {
    // Windows a test already destroyed are skipped. The rest are destroyed while their library is
    // still loaded, since dlclose comes after.
    for (ui::HWND h : made_)
        if (ui::IsWindow(h)) Destroy(h);
    ui::SetThreadMessageFilter({});
    if (library_) dlclose(library_);
    sys::SetDefaultLibraryLoader(nullptr);
    spool::SetDefaultSpooler(nullptr);
    scoped_registry_.reset();
}

StatusWindowHandles StatusWindowLibraryTest::Initialize(const char* printer) {
    StatusWindowHandles h;
    // The address of host_value_ is passed as the host value; the main window is tracked even when
    // the result is an error.
    h.result = initialize_(printer, 0, &host_value_, &h.main, h.pair, &h.accelerators, &h.error);
    if (h.main) made_.push_back(h.main);
    return h;
}

void StatusWindowLibraryTest::ServeReadyPrinter() {
    Serve(status::ValueId::Port, Port(u"USB001"));
    Serve(status::ValueId::PrinterExtStatus, U32(7));
    Serve(status::ValueId::UserAuthority, U32(1));
    Serve(status::ValueId::CurrentStatus, Words(0, 0, 0x1, 0, 0, 0));
    // 520 bytes hold 260 UTF-16 units; the name starts at offset 0 and the rest stays zero.
    Serve(status::ValueId::PrinterName, [] {
        ByteVector name(520, 0);
        status::PutWide(name, 0, kPrinterW, 260);
        return name;
    }());
}

std::vector<ui::MSG> StatusWindowLibraryTest::Pump(ui::HWND hwnd) {
    std::vector<ui::MSG> taken;
    // Every message that passes while pumping is copied when it is for hwnd, or for any window
    // when hwnd is 0.
    ui::SetThreadMessageFilter([&](ui::MSG& m) {
        if (hwnd == 0 || m.hwnd == hwnd) taken.push_back(m);
        return false;
    });
    ui::PumpPending();
    // The filter is removed at once, so later pumps record nothing.
    ui::SetThreadMessageFilter({});
    return taken;
}

bool StatusWindowLibraryTest::PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        // At the deadline done is asked one last time, so a condition met by the final pump still
        // counts.
        if (std::chrono::steady_clock::now() > deadline) return done();
        // Each round pumps once and then sleeps 2 ms, and 20 s bounds the whole loop.
        ui::PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void StatusWindowLibraryTest::Destroy(ui::HWND main) {
    EXPECT_EQ(destroy_(main), 0);
    // The window's end asks this thread's loop to end: take that request.
    ui::MSG m;
    // Messages are removed up to and including WM_QUIT; anything queued before it is dropped too,
    // and the loop also ends when the queue runs empty.
    while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
        if (m.message == ui::WM_QUIT) break;
}

std::optional<std::int32_t> StatusWindowLibraryTest::SavedValue(std::u16string_view printer,
                                                                std::u16string_view name) {
    std::u16string path = u"Software\\Orvo\\Vigilor\\";
    path += printer;
    path += u"\\PSW";
    reg::DWORD value = 0;
    // A missing key or value gives nullopt rather than 0.
    if (reg::ReadDword(*registry_, reg::HKEY_CURRENT_USER, path, name, &value) !=
        reg::ERROR_SUCCESS)
        return std::nullopt;
    // Read back as signed, so 0xFFFFFFF6 stored for an X of -10 comes back as -10.
    return static_cast<std::int32_t>(value);
}

void StatusWindowLibraryTest::SavePosition(std::u16string_view printer, int x, int y) {
    std::u16string path = u"Software\\Orvo\\Vigilor\\";
    path += printer;
    path += u"\\PSW";
    // A negative position is stored as its two's-complement DWORD, which SavedValue turns back
    // into the same number.
    ASSERT_EQ(reg::WriteDword(*registry_, reg::HKEY_CURRENT_USER, path, u"PSWPosX",
                              static_cast<reg::DWORD>(x)),
              reg::ERROR_SUCCESS);
    ASSERT_EQ(reg::WriteDword(*registry_, reg::HKEY_CURRENT_USER, path, u"PSWPosY",
                              static_cast<reg::DWORD>(y)),
              reg::ERROR_SUCCESS);
}

bool StatusWindowLibraryTest::KeyExists(reg::HKEY root, std::u16string_view path) {
    reg::UniqueKey key;
    // Opened with KEY_READ only to see whether the key exists; the key is closed again when it
    // goes out of scope.
    return reg::OpenKey(*registry_, root, path, reg::KEY_READ, &key) == reg::ERROR_SUCCESS;
}

void StatusWindowLibraryTest::SetMachineDword(std::u16string_view path, std::u16string_view name,
                                              std::uint32_t value) {
    // Written under HKLM in the in-memory registry the library uses.
    ASSERT_EQ(reg::WriteDword(*registry_, reg::HKEY_LOCAL_MACHINE, path, name, value),
              reg::ERROR_SUCCESS);
}

ui::RECT StatusWindowLibraryTest::WindowRect(ui::HWND hwnd) {
    ui::RECT r;
    ui::GetWindowRect(hwnd, &r);
    return r;
}

}  // namespace ov::sw::testing
