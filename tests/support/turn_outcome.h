#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::testing {

// How a real turn ended, read from its console: completed (parity passed,
// no error number), stopped at the parity check, or in the error trap with
// a number.
struct TurnOutcome {
  bool completed = false;
  std::optional<int> failure;

  bool operator==(const TurnOutcome&) const = default;
  std::string text() const {
    return completed ? "completes" : failure ? "fails with " + std::to_string(*failure) : "stops at parity";
  }
};

inline TurnOutcome outcomeOfConsole(std::string_view console) {
  constexpr std::string_view kError = " Error nr. ";
  TurnOutcome outcome;
  std::size_t at = console.rfind(kError);
  if (at != std::string_view::npos) {
    outcome.failure = std::stoi(std::string(console.substr(at + kError.size())));
    return outcome;
  }
  outcome.completed = console.find("Parity check: ok.") != std::string_view::npos;
  return outcome;
}

// The same from check's facts (zrvtool check --json).
inline TurnOutcome outcomeOfCheck(const nlohmann::ordered_json& facts) {
  TurnOutcome outcome;
  outcome.completed = facts["turnWouldRun"].get<bool>();
  if (!facts["failureNumber"].is_null()) outcome.failure = facts["failureNumber"].get<int>();
  return outcome;
}

}  // namespace zorvik::testing
