#pragma once
// Sound playback in place of PlaySoundW. Only sound files are played
// (SND_FILENAME), always asynchronously: the call returns once playback has
// been started and never waits for it. A new sound stops the one playing, as
// PlaySoundW does; an empty name stops playback. There is no default sound:
// a missing file fails.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/process.h"
#include "platform/sys/result.h"

namespace ov::sys {

inline constexpr std::uint32_t kSndSync = 0x0000;       // SND_SYNC
inline constexpr std::uint32_t kSndAsync = 0x0001;      // SND_ASYNC
inline constexpr std::uint32_t kSndNoDefault = 0x0002;  // SND_NODEFAULT
inline constexpr std::uint32_t kSndFilename = 0x20000;  // SND_FILENAME

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // PlaySoundW(sound, NULL, flags). `flags` must hold kSndFilename unless
    // `sound` is empty (ERROR_NOT_SUPPORTED otherwise); kSndSync is played
    // asynchronously too. ERROR_FILE_NOT_FOUND for a file that cannot be read;
    // ERROR_NOT_SUPPORTED when the machine has no player program.
    virtual Status PlaySoundW(std::u16string_view sound, std::uint32_t flags) = 0;
};

// The real player: "paplay", else "aplay", found in PATH and started through a
// ProcessLauncher with the file's absolute path as its single argument.
class CommandSoundPlayer final : public SoundPlayer {
  public:
    // `launcher` null uses DefaultProcessLauncher() at each call.
    explicit CommandSoundPlayer(std::shared_ptr<ProcessLauncher> launcher = nullptr);
    Status PlaySoundW(std::u16string_view sound, std::uint32_t flags) override;

  private:
    std::shared_ptr<ProcessLauncher> launcher_;
    std::mutex mutex_;
    Process playing_;
};

// A player that records the requests and plays nothing.
class RecordingSoundPlayer final : public SoundPlayer {
  public:
    struct Call {
        std::u16string sound;
        std::uint32_t flags = 0;
    };
    // Later calls fail with `error` (0: succeed).
    void SetFailure(std::uint32_t error);
    Status PlaySoundW(std::u16string_view sound, std::uint32_t flags) override;
    std::vector<Call> Calls() const;

  private:
    mutable std::mutex mutex_;
    std::uint32_t failure_ = 0;
    std::vector<Call> calls_;
};

// The process-wide player: CommandSoundPlayer unless replaced.
SoundPlayer& DefaultSoundPlayer();
// Replaces it (tests); nullptr goes back to the real one.
void SetDefaultSoundPlayer(std::shared_ptr<SoundPlayer> player);

}  // namespace ov::sys
