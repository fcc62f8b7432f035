// ovwavgen <output.wav> <frequency Hz> <milliseconds> [<pulse Hz>]
//
// Build-time generator of the machine check sounds: a short mono 16-bit PCM
// WAV file (22050 Hz) with a tone of the given frequency, faded in and out so
// that it does not click, and optionally switched on and off at the pulse
// rate, which is how a clutch sounds next to a motor's steady hum.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kRate = 22050;
constexpr double kAmplitude = 0.4 * 32767;
constexpr double kFadeSeconds = 0.02;

void Put16(std::vector<char>& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::vector<char>& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

void PutTag(std::vector<char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: ovwavgen <output.wav> <frequency Hz> <ms> [<pulse Hz>]\n");
        return 2;
    }
    const double frequency = std::atof(argv[2]);
    const long ms = std::atol(argv[3]);
    const double pulse = argc == 5 ? std::atof(argv[4]) : 0.0;
    if (frequency <= 0 || frequency >= kRate / 2.0 || ms <= 0 || ms > 10000 || pulse < 0) {
        std::fprintf(stderr, "ovwavgen: bad frequency or length\n");
        return 2;
    }
    const auto samples = static_cast<std::uint32_t>(kRate * ms / 1000);
    const std::uint32_t data_bytes = samples * 2;

    std::vector<char> out;
    PutTag(out, "RIFF");
    Put32(out, 36 + data_bytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);   // block align
    Put16(out, 16);  // bits per sample
    PutTag(out, "data");
    Put32(out, data_bytes);

    const double seconds = static_cast<double>(samples) / kRate;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double gain = std::min({1.0, t / kFadeSeconds, (seconds - t) / kFadeSeconds});
        if (pulse > 0 && std::fmod(t * pulse, 1.0) >= 0.5) gain = 0;
        const double v = kAmplitude * gain * std::sin(2 * std::numbers::pi * frequency * t);
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
    }

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::fprintf(stderr, "ovwavgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
