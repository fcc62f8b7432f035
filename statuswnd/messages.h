#pragma once
// The Printer Status Window's own window messages. The status manager posts
// one change message per value of the printer status record (their numbers
// belong to the record's catalogue, shared with the status service), a
// message when a refresh request is done and one for an outside update
// request; the window posts itself the help request.

#include "common/status_record.h"
#include "platform/ui/types.h"

namespace ov::sw {

// The change message of each status value.
constexpr ui::UINT ValueMessage(status::ValueId id) {
    return status::Entry(id).message;
}

inline constexpr ui::UINT VLM_VALUE_PORT = ValueMessage(status::ValueId::Port);
inline constexpr ui::UINT VLM_VALUE_PRINTER_EXT_STATUS =
    ValueMessage(status::ValueId::PrinterExtStatus);
inline constexpr ui::UINT VLM_VALUE_SPOOLER_QUEUE = ValueMessage(status::ValueId::SpoolerQueue);
inline constexpr ui::UINT VLM_VALUE_SENDING_JOB_INFO =
    ValueMessage(status::ValueId::SendingJobInfo);
inline constexpr ui::UINT VLM_VALUE_PRINTING_JOB_INFO =
    ValueMessage(status::ValueId::PrintingJobInfo);
inline constexpr ui::UINT VLM_VALUE_PRINTER_QUEUE = ValueMessage(status::ValueId::PrinterQueue);
inline constexpr ui::UINT VLM_VALUE_PRINTER_BIN_CONFIG =
    ValueMessage(status::ValueId::PrinterBinConfig);
inline constexpr ui::UINT VLM_VALUE_PRINTER_OPT_CONFIG =
    ValueMessage(status::ValueId::PrinterOptConfig);
inline constexpr ui::UINT VLM_VALUE_USER_AUTHORITY = ValueMessage(status::ValueId::UserAuthority);
inline constexpr ui::UINT VLM_VALUE_PRINTER_NAME = ValueMessage(status::ValueId::PrinterName);
inline constexpr ui::UINT VLM_VALUE_CURRENT_STATUS = ValueMessage(status::ValueId::CurrentStatus);
inline constexpr ui::UINT VLM_VALUE_COMPULSIVE_POLLING =
    ValueMessage(status::ValueId::CompulsivePolling);
inline constexpr ui::UINT VLM_VALUE_LM_STATUS = ValueMessage(status::ValueId::LMStatus);
inline constexpr ui::UINT VLM_VALUE_TONER_REMAIN = ValueMessage(status::ValueId::TonerRemain);
inline constexpr ui::UINT VLM_VALUE_ERR_COVER_OPEN = ValueMessage(status::ValueId::ErrCoverOpen);
inline constexpr ui::UINT VLM_VALUE_ERR_PAPER_JAM = ValueMessage(status::ValueId::ErrPaperJam);
inline constexpr ui::UINT VLM_VALUE_ERR_SUPPLIES = ValueMessage(status::ValueId::ErrSupplies);
inline constexpr ui::UINT VLM_VALUE_ERR_PERIODIC_CHANGE =
    ValueMessage(status::ValueId::ErrPeriodicChange);
inline constexpr ui::UINT VLM_VALUE_CURRENT_FEEDER = ValueMessage(status::ValueId::CurrentFeeder);
inline constexpr ui::UINT VLM_VALUE_ERR_NO_PAPER2 = ValueMessage(status::ValueId::ErrNoPaper2);
inline constexpr ui::UINT VLM_VALUE_SERVICE_TAG = ValueMessage(status::ValueId::ServiceTag);
inline constexpr ui::UINT VLM_VALUE_DISPLAY_LANG = ValueMessage(status::ValueId::DisplayLang);
inline constexpr ui::UINT VLM_VALUE_ERR_HW_ERROR = ValueMessage(status::ValueId::ErrHWError);
inline constexpr ui::UINT VLM_VALUE_ERR_HW_ERROR_DETAIL =
    ValueMessage(status::ValueId::ErrHWErrorDetail);
inline constexpr ui::UINT VLM_VALUE_DUAL_LM = ValueMessage(status::ValueId::DualLM);
inline constexpr ui::UINT VLM_VALUE_SPOOLER_STATUS = ValueMessage(status::ValueId::SpoolerStatus);

// The status manager finished a refresh request.
inline constexpr ui::UINT VLM_REFRESH_DONE = status::kRefreshCompletedMessage;
// An outside update request.
inline constexpr ui::UINT VLM_UPDATE_REQUEST = status::kUpdateRequestMessage;
// Open the help file (posted by the window to itself).
inline constexpr ui::UINT VLM_STATUS_WINDOW_HELP = 1226;
// The desktop's opener of the help or the guide ended with a failure after it
// was started (posted by the opener's watch). wParam: its exit status;
// lParam: the string id of the message that tells the user.
inline constexpr ui::UINT VLM_OPENER_FAILED = 1227;

}  // namespace ov::sw
