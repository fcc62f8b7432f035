#pragma once
// ValuePage: a page of a few printer defaults, each shown by a drop-down list
// or a check box and read with one DINQUIRE line, next to the service tag
// (INFO IWADEVICE) and the printer's options (INFO IWAOPTIONS). A page is a
// ValuePageTables: its dialog, control table, query table (also its re-query
// after an apply), settings and the readiness class of its apply.
//
// Apply sends, in the order of the settings, the line of each setting whose
// control now holds another value than the printer reported (or whose last
// value is still waiting for the printer's confirmation). A list without a
// selection (a printer value the list does not know) sends nothing, and so
// does a check box left as shown for a printer value that is neither "ON" nor
// "OFF".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/link/readiness.h"
#include "tool/pages/settings_page.h"

namespace ov::pages {

enum class ValueEditor {
    kList,   // a drop-down list filled from a value table
    kCheck,  // a check box: "ON" when checked, "OFF" when clear
};

struct PageSetting {
    std::u16string_view query;  // "@PJL DINQUIRE IWAALTITUDE\r\n"
    int control;
    ValueEditor editor;
    ValueTable values;           // kList: the list's entries
    std::uint32_t default_id;    // kList: the entry shown without a printer value
    std::u16string_view format;  // "@PJL DEFAULT IWAALTITUDE=%s\r\n"
};

struct ValuePageTables {
    int dialog_id;
    ControlTable controls;
    QueryTable query;
    std::span<const PageSetting> settings;
    link::ReadinessClass apply_readiness;
};

// A check box shows a printer value that is neither "ON" nor "OFF" as clear.
// Left as shown (`checked` == `shown_checked`) and with nothing of its own
// waiting for the printer (`pending`), it keeps that value: nothing is sent
// back over it.
bool KeepsUnknownCheckValue(std::u16string_view stored, bool pending, bool checked,
                            bool shown_checked);

// The printer facts every page's read brings: the service tag from INFO
// IWADEVICE, the options from INFO IWAOPTIONS. True when `entry` was one of them.
bool TakePrinterFacts(const ReplyEntry& entry, vantrel::PrinterContext& context);

class ValuePage : public SettingsPage {
  public:
    ValuePage(const ValuePageTables& tables, link::LinkServices services);

    // The page's tables: what it reads, which settings it holds and how each
    // is edited (the command line lists and sets them from here).
    const ValuePageTables& tables() const { return tables_; }

  protected:
    ControlTable Controls() const override { return tables_.controls; }
    QueryTable Query() const override { return tables_.query; }
    void InitControls() override;
    void ShowValues() override;
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override;
    std::u16string BuildCommands(bool restart_now) override;
    link::ReadinessClass ApplyReadinessClass() const override { return tables_.apply_readiness; }

  private:
    // Check box `i` is as shown and the printer's value is neither "ON" nor
    // "OFF": nothing to send back.
    bool KeepsUnknownValue(std::size_t i) const;

    const ValuePageTables& tables_;
    // The state each check box was given by the last display.
    std::vector<bool> shown_checked_;
};

}  // namespace ov::pages
