#pragma once
// The Environment Sensor Info reply: the temperature in degrees Celsius and
// Fahrenheit and the humidity, as the page shows them.

#include <optional>
#include <string>
#include <string_view>

namespace ov::diag {

inline constexpr std::u16string_view kEnvironmentQuery = u"@PJL INFO IWAENVIRONMENT\r\n";

// Fahrenheit of a temperature text: its leading integer (an optional sign,
// then digits) times 1.8 plus 32, rounded to a whole degree. Nothing when the
// text does not start with a number, so that no temperature is invented.
std::optional<std::u16string> FahrenheitOf(std::u16string_view celsius);

// The result text of an INFO IWAENVIRONMENT value: "<temperature label>
// <TEMP> °C/  <F> °F", CR LF, "<humidity label> <HUMIDITY> %". A missing
// line shows as empty; without a number, Fahrenheit is empty.
std::u16string EnvironmentResultText(std::u16string_view reply_value,
                                     std::u16string_view temperature_label,
                                     std::u16string_view humidity_label);

}  // namespace ov::diag
