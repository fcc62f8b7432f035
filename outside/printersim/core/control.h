#pragma once
// Control commands that change a running printer from outside (the "ctl"
// client, scenario files), and scenario files: timed sequences of them.
// The commands are listed by ControlHelp() and in README.md.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "outside/printersim/core/printer.h"

namespace ov::printersim {

struct ControlResult {
    bool ok = false;
    std::string text;  // lines ended by "\n"; the reason when not ok
};

ControlResult RunControl(Printer& printer, std::span<const std::string> words);
std::string ControlHelp();

struct ScenarioStep {
    std::uint64_t at_ms = 0;  // after the start of the scenario, system time
    std::vector<std::string> words;
    int line = 0;
};
struct ScenarioParse {
    std::optional<std::vector<ScenarioStep>> steps;
    std::string error;
};
// Lines "TIME COMMAND ARGS...": TIME is milliseconds after the start, or
// "+MS" after the previous step. "#" starts a comment.
ScenarioParse ParseScenario(std::string_view text);

class ScenarioRunner {
  public:
    ScenarioRunner(std::vector<ScenarioStep> steps, std::uint64_t start_ms);
    // Runs the steps that are due; their results go to the printer's events.
    void Advance(std::uint64_t now_ms, Printer& printer);
    std::optional<std::uint64_t> NextDeadline() const;
    bool done() const { return next_ >= steps_.size(); }

  private:
    std::vector<ScenarioStep> steps_;
    std::uint64_t start_ms_;
    std::size_t next_ = 0;
};

}  // namespace ov::printersim
