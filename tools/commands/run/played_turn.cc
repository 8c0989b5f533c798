/*
 * Plays one turn through runTurn and reduces what happened to a Json object of facts, which the
 * print functions later turn into text. Two hooks surround the turn: one compares the guarded host
 * files with the last record to admit or refuse it, the other writes a new record after
 * completion. Both leave their findings in locals of playTurn, which are read once runTurn has
 * returned. unplayedTurn fills the same keys without running anything, so the printing code takes
 * either result.
 */
#include "commands/run/played_turn.h"

#include <cstdio>
#include <optional>

#include "commands/shell/command_line.h"
#include "commands/shell/text_sink.h"
#include "commands/run/turn_record.h"
#include "gamefiles/game_reader.h"
#include "gamefiles/printable_text.h"
#include "gamefiles/tool_failure.h"
#include "platform/platform_conventions.h"
#include "platform/platform_services.h"
#include "platform/run_failure.h"
#include "run/run_driver.h"
#include "state/building_tables.h"

namespace zorvik::tools {

namespace {

// The seconds are clamped to one day, which keeps the hour within 00 to 23; 43205 gives 12:00:05.
// writeTurnRecord stores this text and isTime checks its shape when the record is read back, so a
// changed format here would make new records count as damaged.
std::string localTime(Clock& clock) {
  CalendarDate date = clock.today();
  long seconds = static_cast<long>(clock.secondsSinceMidnight());
  if (seconds < 0) seconds = 0;
  if (seconds > 86399) seconds = 86399;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02ld:%02ld:%02ld", date.year, date.month, date.day,
                seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// The directory as the host typed it, without a final separator.
std::string shownDirectory(const std::string& directory) {
  // The loop stops at one character, so a bare root separator survives, while a path such as
  // "games/" becomes "games". Empty input is shown as the current directory.
  std::string shown = directory;
  while (shown.size() > 1 && kNativeSeparators.find(shown.back()) != std::string_view::npos) shown.pop_back();
  return shown.empty() ? "." : shown;
}

std::string_view stageName(JournalStage stage) {
  switch (stage) {
    case JournalStage::clean: return "clean";
    case JournalStage::creating: return "creating";
    case JournalStage::open: return "open";
    case JournalStage::committed: return "committed";
    case JournalStage::undone: return "undone";
  }
  // Reached only by a value outside the enumerators above. With no default label, a compiler can
  // warn when a new stage lacks its case.
  return "clean";
}

std::string counted(int count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The result is a clause without date or directory, since playTurn puts those in front. playTurn
// words a refusal itself, because the reason is known to its admit hook and not to the outcome.
std::string whatHappened(const TurnOutcome& outcome) {
  switch (outcome.end) {
    case TurnEnd::completed:
      return "turn complete, " + counted(outcome.actions, "action", "actions") + ", " +
             counted(outcome.messages, "message", "messages");
    case TurnEnd::stoppedAtParity:
      return outcome.parityStop == ParityStop::notSetUp
                 ? "turn stopped at the parity check: ZORVIK.DAT is missing or under 2 bytes, the game is not set "
                   "up (run zrvsetup)"
                 : "turn stopped at the parity check: ZORVIK.DAT was not " + std::to_string(kBuildingFileSize) +
                       " bytes and is moved aside (zrvsetup --reset starts the tables afresh)";
    case TurnEnd::failed:
      return "turn failed: error " + std::to_string(outcome.failureNumber) +
             (outcome.failure.empty() ? "" : ": " + outcome.failure);
    case TurnEnd::notAdmitted: break;
  }
  return "turn not played";
}

// These words are part of the facts that scripts read: playedTurnCompleted compares with
// "completed", and unplayedTurn writes "refused" as a literal, so a change here must be made there
// too.
std::string_view endName(TurnEnd end) {
  switch (end) {
    case TurnEnd::completed: return "completed";
    case TurnEnd::stoppedAtParity: return "stopped";
    case TurnEnd::failed: return "failed";
    case TurnEnd::notAdmitted: return "refused";
  }
  return "failed";
}

}  // namespace

Json playTurn(const std::string& directory, bool again, ToolServices& services) {
  std::string gameDirectory = gameDirectoryOf(directory);
  std::string shown = shownDirectory(directory);
  std::optional<TurnRecord> last;
  std::string refusal;         // why the turn was not admitted
  std::string recordProblem;   // why a completed turn left no record
  TurnHooks hooks;
  // The record is read even when again is set, so that the facts can still tell when the last turn
  // ran.
  hooks.admit = [&] {
    try {
      GameReader game(services.system, gameDirectory);
      last = readTurnRecord(game);
      // The order of the tests matters: last is dereferenced only after it is known to hold a
      // record, and the host files are read and digested only when the answer depends on them.
      if (again || !last || last->files != guardedFilesOf(game)) return true;
      refusal = alreadyPlayedText(*last) + "; zrvtool run --again plays another turn on them";
    } catch (const ToolFailure& failure) {
      // With again, an unreadable record does not stop the turn; last stays empty and the lastTurn
      // fact is null. Without it, the failure's text becomes the reason for the refusal.
      if (again) return true;
      refusal = failure.what();
    } catch (const RunFailure& failure) {
      if (again) return true;
      refusal = failure.what();
    }
    return false;
  };
  // The digests are taken after the turn, so they include whatever it wrote into the host files. A
  // problem here cannot undo the completed turn, so it is kept as text and reported beside the
  // success.
  hooks.completed = [&](const TurnOutcome&) {
    try {
      GameReader game(services.system, gameDirectory);
      writeTurnRecord(game, {localTime(services.clock), guardedFilesOf(game)});
    } catch (const std::exception& problem) {
      recordProblem = problem.what();
    }
  };
  // Both streams are collected in memory, so that the facts can carry them as arrays of lines and
  // the caller decides what is printed.
  TextSink console;
  TextSink diagnostics;
  PlatformServices turnServices{services.system, console, diagnostics, services.clock, services.random};
  TurnOutcome outcome = runTurn(turnServices, gameDirectory, hooks);

  bool refused = outcome.end == TurnEnd::notAdmitted;
  bool failed = outcome.end == TurnEnd::failed;
  std::string summary = refused ? "turn not played: " + refusal : whatHappened(outcome);
  if (outcome.completed() && !recordProblem.empty()) summary += " (but no record of it: " + recordProblem + ")";
  std::string now = localTime(services.clock);
  // A fact that does not apply is null and its key stays, so readers can index every key without
  // asking whether it exists. The time fact and the start of the summary share one clock reading
  // and therefore agree.
  Json facts = {
      {"directory", utf8FromBytes(shown)},
      {"outcome", endName(outcome.end)},
      {"failureNumber", failed ? Json(outcome.failureNumber) : Json()},
      {"failureCause", failed ? Json(utf8FromBytes(outcome.failure)) : Json()},
      {"parityStop", outcome.parityStop == ParityStop::notSetUp     ? Json("not set up")
                     : outcome.parityStop == ParityStop::movedAside ? Json("moved aside")
                                                                    : Json()},
      {"journalStage", stageName(outcome.journalStage)},
      {"actions", outcome.completed() ? Json(outcome.actions) : Json()},
      {"messages", outcome.completed() ? Json(outcome.messages) : Json()},
      {"lastTurn", last ? Json(last->when) : Json()},
      {"refusal", refused ? Json(utf8FromBytes(refusal)) : Json()},
      {"recordProblem", recordProblem.empty() ? Json() : Json(utf8FromBytes(recordProblem))},
      // A refused turn printed only the start of its first line: nothing.
      {"console", refused ? Json::array() : linesJson(console.text(), kNativeLineEnd)},
      {"diagnostics", linesJson(diagnostics.text(), "\n")},
      {"time", now},
      {"summary", utf8FromBytes(now + " " + shown + ": " + summary)},
  };
  return facts;
}

// The keys must stay the same as those in playTurn, because the print functions index them
// directly. The reason appears twice, as the refusal and inside the summary.
Json unplayedTurn(const std::string& directory, const std::string& why, ToolServices& services) {
  std::string shown = shownDirectory(directory);
  std::string now = localTime(services.clock);
  return {{"directory", utf8FromBytes(shown)},
          {"outcome", "refused"},
          {"failureNumber", Json()},
          {"failureCause", Json()},
          {"parityStop", Json()},
          {"journalStage", stageName(JournalStage::clean)},
          {"actions", Json()},
          {"messages", Json()},
          {"lastTurn", Json()},
          {"refusal", utf8FromBytes(why)},
          {"recordProblem", Json()},
          {"console", Json::array()},
          {"diagnostics", Json::array()},
          {"time", now},
          {"summary", utf8FromBytes(now + " " + shown + ": turn not played: " + why)}};
}

void printPlayedTurn(const Json& facts, bool quiet, std::ostream& out, std::ostream& err) {
  if (!quiet) {
    for (const Json& line : facts["console"]) out << bytesFromUtf8(line.get<std::string>()) << "\n";
  }
  // Without this flush, console lines still in the buffer could land behind the err lines when
  // both streams go to one file; the flush of err does the same for the summary.
  out.flush();
  reportPlayedTurn(facts, err);
  err.flush();
  out << shownLine(facts["summary"]) << "\n";
  out.flush();
}

// The turn's own lines go out without a prefix, while those the tool adds begin with its name and
// the directory, which tells games apart when several are run.
void reportPlayedTurn(const Json& facts, std::ostream& err) {
  for (const Json& line : facts["diagnostics"]) err << shownLine(line) << "\n";
  if (!facts["refusal"].is_null()) err << "zrvtool: " << shownLine(facts["directory"]) << ": " << shownLine(facts["refusal"]) << "\n";
  if (!facts["recordProblem"].is_null()) {
    err << "zrvtool: " << shownLine(facts["directory"]) << ": the turn is complete, but " << kTurnRecordName
        << " could not be written (" << shownLine(facts["recordProblem"])
        << "): zrvtool run would not refuse a second turn on these host files\n";
  }
}

// A turn whose record could not be written still counts as completed; stopped, failed and refused
// turns do not.
bool playedTurnCompleted(const Json& facts) { return facts["outcome"] == "completed"; }

}  // namespace zorvik::tools
