#pragma once
// The printer variables that "@PJL DINQUIRE" reads and "@PJL DEFAULT" sets:
// their allowed values and factory defaults, as one table.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ov::printersim {

// Which printers know a variable. Printers without the automatic power-off
// timer do not know its three variables; the automatic switch exists only
// from the firmware of 2013-03-27 on.
enum class Availability { Always, AutoPowerOff, AutoPowerOffNewFirmware };

struct VariableSpec {
    std::string_view name;
    std::string_view default_value;
    // When not empty the value is one of these words (compared ignoring case).
    std::span<const std::string_view> words;
    // Otherwise a decimal number in [min, max] on the grid min + k * step, or 0
    // when zero_allowed.
    long min = 0;
    long max = 0;
    long step = 1;
    bool zero_allowed = false;
    Availability availability = Availability::Always;
};

std::span<const VariableSpec> Variables();
// The variable of that name (ignoring case), or nullptr.
const VariableSpec* FindVariable(std::string_view name);

// The value as the printer stores and reports it (upper-case word, decimal
// number without leading zeros), or nothing when the variable does not allow it.
std::optional<std::string> CanonicalValue(const VariableSpec& spec, std::string_view value);

// Firmware versions are 12-digit dates ("201303270000"); true when `fwver` is
// at least that date. Versions of another length count as old.
bool IsNewFirmware(std::string_view fwver);

}  // namespace ov::printersim
