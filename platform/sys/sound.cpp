/*
 * Plays sound files by starting an external player program and keeps at most one such process,
 * guarded by a mutex, so that each new request or an empty name first ends the one still playing.
 * RecordingSoundPlayer only logs requests and answers with a settable error. DefaultSoundPlayer
 * hands out a CommandSoundPlayer until SetDefaultSoundPlayer puts another player in its place.
 */
#include "platform/sys/sound.h"

#include <unistd.h>

#include <filesystem>

#include "platform/sys/default_instance.h"
#include "platform/text/text.h"

namespace ov::sys {

CommandSoundPlayer::CommandSoundPlayer(std::shared_ptr<ProcessLauncher> launcher)
    : launcher_(std::move(launcher)) {}

Status CommandSoundPlayer::PlaySoundW(std::u16string_view sound, std::uint32_t flags) {
    std::lock_guard lock(mutex_);
    // Flags are not checked on this path, so stopping works with any flags, and it succeeds even
    // when nothing is playing.
    if (sound.empty()) {
        if (playing_) playing_.Terminate();
        playing_ = Process();
        return Status::Ok();
    }
    if (!(flags & kSndFilename)) return Fail(kErrorNotSupported);
    // The name becomes a C path for access() and the player's argument, where an embedded NUL
    // would cut it short.
    if (sound.find(u'\0') != std::u16string_view::npos) return Fail(kErrorInvalidParameter);

    std::error_code ec;
    const auto file = std::filesystem::absolute(text::ToUtf8(sound), ec);
    // A file that is missing, not a regular file, or not readable gives the same
    // ERROR_FILE_NOT_FOUND.
    if (ec || !std::filesystem::is_regular_file(file, ec) || ::access(file.c_str(), R_OK) != 0)
        return Fail(kErrorFileNotFound);

    std::filesystem::path player = FindProgram("paplay");
    if (player.empty()) player = FindProgram("aplay");
    if (player.empty()) return Fail(kErrorNotSupported);

    // The running sound is ended only once every check has passed, so a refused request leaves it
    // playing.
    if (playing_) playing_.Terminate();
    playing_ = Process();
    ProcessLauncher& launcher = launcher_ ? *launcher_ : DefaultProcessLauncher();
    auto started =
        launcher.CreateProcessW({text::FromUtf8(player.string()), text::FromUtf8(file.string())});
    // On a failed launch playing_ is already empty: the old sound has stopped and nothing plays.
    if (!started) return started.status();
    playing_ = std::move(*started);
    return Status::Ok();
}

void RecordingSoundPlayer::SetFailure(std::uint32_t error) {
    std::lock_guard lock(mutex_);
    failure_ = error;
}

Status RecordingSoundPlayer::PlaySoundW(std::u16string_view sound, std::uint32_t flags) {
    std::lock_guard lock(mutex_);
    // Every request is logged, including those that then fail.
    calls_.push_back(Call{std::u16string(sound), flags});
    return failure_ ? Status(Fail(failure_)) : Status::Ok();
}

std::vector<RecordingSoundPlayer::Call> RecordingSoundPlayer::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

namespace {

DefaultInstance<SoundPlayer>& Holder() {
    // Never freed, so the default player stays usable while other statics are being destroyed.
    static auto* holder = new DefaultInstance<SoundPlayer>(
        [] { return std::shared_ptr<SoundPlayer>(std::make_shared<CommandSoundPlayer>()); });
    return *holder;
}

}  // namespace

SoundPlayer& DefaultSoundPlayer() {
    return Holder().Get();
}

void SetDefaultSoundPlayer(std::shared_ptr<SoundPlayer> player) {
    Holder().Set(std::move(player));
}

}  // namespace ov::sys
