// The Environment Sensor Info reply as text.

#include "tool/diag/environment_sensor.h"

#include <cmath>
#include <cstdio>

#include "platform/text/text.h"
#include "tool/pages/reply_check.h"

namespace ov::diag {

namespace {

constexpr char16_t kDegree = u'\u00B0';

}  // namespace

std::optional<std::u16string> FahrenheitOf(std::u16string_view celsius) {
    std::size_t i = 0;
    bool negative = false;
    // The sign is optional: "-" makes the value negative, and "+" is skipped.
    if (i < celsius.size() && (celsius[i] == u'-' || celsius[i] == u'+')) {
        negative = celsius[i] == u'-';
        ++i;
    }
    const std::size_t digits_from = i;
    long long value = 0;
    // Only the leading digits count, and reading stops at the first other character, so "23.5"
    // reads as 23 and the fraction is dropped. Once the value reaches 1'000'000'000 the remaining
    // digits are skipped.
    for (; i < celsius.size() && celsius[i] >= u'0' && celsius[i] <= u'9'; ++i) {
        // Far beyond any sensor: stop growing rather than overflow.
        if (value < 1'000'000'000) value = value * 10 + (celsius[i] - u'0');
    }
    // With no digit after the optional sign, as in "" or "-", there is no number and no Fahrenheit
    // text.
    if (i == digits_from) return std::nullopt;
    if (negative) value = -value;
    char buffer[32];
    // "%0.0f" rounds to the nearest whole degree: 25 gives 77, 23 gives 73.4 and so "73", and -40
    // gives -40. The capped value keeps the text well inside the buffer.
    std::snprintf(buffer, sizeof buffer, "%0.0f", static_cast<double>(value) * 1.8 + 32.0);
    return text::FromUtf8(buffer);
}

std::u16string EnvironmentResultText(std::u16string_view reply_value,
                                     std::u16string_view temperature_label,
                                     std::u16string_view humidity_label) {
    const std::u16string t = pages::ExtractField(reply_value, u"TEMP=");
    const std::u16string h = pages::ExtractField(reply_value, u"HUMIDITY=");
    // A missing or non-numeric temperature leaves the Fahrenheit part empty instead of failing the
    // whole text.
    const std::u16string f = FahrenheitOf(t).value_or(u"");
    std::u16string out;
    out.append(temperature_label).append(u" ").append(t).append(u" ");
    out.push_back(kDegree);
    // The empty field between "C/" and the Fahrenheit value leaves two blanks.
    out.append(u"C/  ").append(f).append(u" ");
    out.push_back(kDegree);
    out.append(u"F\r\n");
    out.append(humidity_label).append(u" ").append(h).append(u" %");
    return out;
}

}  // namespace ov::diag
