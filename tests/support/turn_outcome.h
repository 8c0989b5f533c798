#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "run/turn_outcome.h"

namespace zorvik::testing {

// How a real turn ended: completed (parity passed, no failure), stopped
// at the parity check, or in the error trap with a number.
struct TurnOutcome {
  bool completed = false;
  std::optional<int> failure;

  bool operator==(const TurnOutcome&) const = default;
  std::string text() const {
    return completed ? "completes" : failure ? "fails with " + std::to_string(*failure) : "stops at parity";
  }
};

// The same from the value runTurn returns.
inline TurnOutcome outcomeOf(const zorvik::TurnOutcome& run) {
  TurnOutcome outcome;
  outcome.completed = run.completed();
  if (run.end == TurnEnd::failed) outcome.failure = run.failureNumber;
  return outcome;
}

// The same from zrvtool run --json, the real turn as a program.
inline TurnOutcome outcomeOfRun(const nlohmann::ordered_json& facts) {
  TurnOutcome outcome;
  outcome.completed = facts["outcome"] == "completed";
  if (!facts["failureNumber"].is_null()) outcome.failure = facts["failureNumber"].get<int>();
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
