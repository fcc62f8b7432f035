#pragma once
// A main window on an in-memory machine: a status manager with a complete
// record for the served printer, a spooler with its queue and ports, a
// scripted resolver and a shell that records help requests.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/net/resolver.h"
#include "platform/spooler/memory_spooler.h"
#include "platform/sys/shell.h"
#include "resources/vantrel_ids.h"
#include "tests/platform/ui/testing/harness.h"
#include "tool/link/testing/fake_status_manager.h"
#include "tool/shell/dialog_resources.h"
#include "tool/shell/main_window.h"

namespace ov::shell::testing {

inline constexpr char16_t kServed[] = u"Office Color";

inline std::vector<std::uint8_t> Word32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// "Port": four bytes, then the port name in UTF-16 (516 bytes in all).
inline std::vector<std::uint8_t> PortValue(std::u16string_view port) {
    std::vector<std::uint8_t> bytes(516, 0);
    std::memcpy(bytes.data() + 4, port.data(), port.size() * 2);
    return bytes;
}

// "PrinterName": the name in UTF-16 (520 bytes in all).
inline std::vector<std::uint8_t> NameValue(std::u16string_view name) {
    std::vector<std::uint8_t> bytes(520, 0);
    std::memcpy(bytes.data(), name.data(), name.size() * 2);
    return bytes;
}

class MainWindowFixture : public ::testing::Test {
  protected:
    MainWindowFixture() {
        srm.Bind(fake.Lookup());
        spooler.AddLocalPort(u"USB001");
        spooler.AddTcpPort(u"IP_LAB", u"192.0.2.7");
        spooler.AddTcpPort(u"IP_NEW", u"192.0.2.9");
        spool::PrinterInfo2 q;
        q.printer_name = kServed;
        q.port_name = u"IP_LAB";
        q.driver_name = u"Orvo 7730cx Color Printer PCL6";
        q.attributes = spool::kPrinterAttributeLocal;
        spooler.AddQueue(q);
        SetValue(u"PrinterExtStatus", Word32(0x7));
        SetValue(u"CurrentStatus", std::vector<std::uint8_t>(24, 0));
        SetValue(u"FWStatus", Word32(0));
    }

    void SetValue(const std::u16string& key, std::vector<std::uint8_t> bytes,
                  const std::u16string& printer = kServed) {
        fake.SetValue(printer, key, std::move(bytes));
    }

    MainWindowServices Services() {
        MainWindowServices s;
        s.status_manager = &srm;
        s.spooler = &spooler;
        s.resolver = &resolver;
        s.shell = &shell;
        s.refresh_wait_ms = 2000;
        return s;
    }

    static StartValues Start(int tab = -1, int page = -1,
                             vantrel::PortKind kind = vantrel::PortKind::Network) {
        StartValues s;
        s.printer_name = kServed;
        s.address = u"192.0.2.7";
        s.port_kind = kind;
        s.initial_tab = tab;
        s.initial_page = page;
        return s;
    }

    // Runs `window` modally with the steps.
    ui::INT_PTR RunWith(MainWindow& window, std::vector<ui::testing::Step> steps) {
        auto tmpl = LoadDialogTemplate(UiLanguage(), res::vantrel::dlg::kMainWindow);
        EXPECT_TRUE(tmpl.has_value());
        ui::INT_PTR result = -1;
        ui::testing::WithModalSteps(std::move(steps), [&] { result = window.Run(*tmpl); });
        return result;
    }

    // Sends a message to the window and handles what it posted.
    static void SendAndPump(ui::testing::DialogDriver& d, ui::UINT msg, ui::WPARAM w = 0) {
        ui::SendMessage(d.hwnd(), msg, w, 0);
        d.Pump();
    }

    ui::testing::UiTestScope scope;
    ScopedScaledClock clock{0.001};
    link::testing::FakeStatusManager fake;
    vantrel::StatusManager srm;
    spool::MemorySpooler spooler;
    net::ScriptedResolver resolver;
    sys::RecordingShell shell;
};

}  // namespace ov::shell::testing
