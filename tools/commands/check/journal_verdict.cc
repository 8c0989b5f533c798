/*
 * Judges the journal that a cut-off turn left and puts into words what the next run makes of it.
 * inspectGameJournal gathers the facts and journalStateOf reduces them to one state, by which
 * journalVerdict and journalRemedy choose their text; journalDescription tells the facts
 * themselves. The commands quoted in these texts carry the directory through shellWord, so that a
 * host can paste them into a shell.
 */
#include "commands/check/journal_verdict.h"

#include <algorithm>

#include "journal/change_journal.h"
#include "platform/file_system.h"
#include "platform/platform_conventions.h"
#include "platform/run_failure.h"

namespace zorvik::tools {

namespace {

// The journal names files by path: those of the game by their names alone.
std::string joined(const std::vector<std::string>& paths, const std::string& gameDirectory) {
  std::string text;
  for (const std::string& path : paths) {
    // Only a file that lies directly in the game directory loses the prefix: for "g/",
    // "g/SHIP.HST" becomes "SHIP.HST", while "g/sub/A" is shown whole.
    bool inGame = path.size() > gameDirectory.size() && path.starts_with(gameDirectory) &&
                  path.find_first_of("/\\", gameDirectory.size()) == std::string::npos;
    text += (text.empty() ? "" : ", ") + (inGame ? path.substr(gameDirectory.size()) : path);
  }
  return text;
}

std::string entries(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " whole entry" : " whole entries");
}

std::string setAsideCommand(GameReader& game) {
  return "zrvsetup --set-aside-journal " + shellWord(game.shownDirectory());
}

std::string undoCommand(GameReader& game) { return "zrvsetup --undo-journal " + shellWord(game.shownDirectory()); }

}  // namespace

JournalInspection inspectGameJournal(GameReader& game) {
  const std::string name(ChangeJournal::kName);
  std::optional<GameReader::Found> found = game.find(name);
  // Where names ignore case, the entry found is the one a run opens.
  bool runsEntry = found && (found->entry == name || kNativePaths.capitals);
  // Decided from the entry's kind alone, without opening it.
  if (runsEntry && found->kind != EntryKind::file) {
    JournalInspection inspection;
    inspection.present = true;
    inspection.problem = found->kind == EntryKind::directory ? "a directory, not a journal" : "not a regular file";
    return inspection;
  }
  FileSystem files(game.system());
  return inspectJournal(files, game.directory());
}

// Trust is asked before changedSince, so a journal with both troubles counts as untrusted, and no
// undo is offered for it.
JournalState journalStateOf(const JournalInspection& inspection) {
  if (!inspection.present) return JournalState::absent;
  if (!inspection.trusted) return JournalState::untrusted;
  if (!inspection.changedSince.empty()) return JournalState::changedSince;
  return JournalState::undoneByTheNextRun;
}

std::vector<std::string> journalDescription(const JournalInspection& inspection, const std::string& gameDirectory) {
  std::vector<std::string> lines;
  std::string files = inspection.files.empty() ? "naming no file" : "naming " + joined(inspection.files, gameDirectory);
  // An untrusted journal gets the line of counts only if something in it could be read; a trusted
  // one gets it even with 0 entries.
  bool holdsAnything = inspection.wholeEntries > 0 || !inspection.files.empty();
  if (inspection.trusted || holdsAnything) lines.push_back(entries(inspection.wholeEntries) + ", " + files);
  if (inspection.trusted) {
    lines.push_back(inspection.tornTail ? "whole up to a last entry cut off while it was written, which changed nothing"
                                        : "whole");
  } else {
    lines.push_back("cannot be trusted: " + inspection.problem);
  }
  if (!inspection.changedSince.empty()) {
    lines.push_back("changed since the cut-off run left them: " + joined(inspection.changedSince, gameDirectory));
    for (const std::string& found : inspection.whatChanged) {
      // Only the start of the line is compared here, so unlike in joined a file in a subdirectory
      // loses the prefix too.
      std::string shown = found.starts_with(gameDirectory) ? found.substr(gameDirectory.size()) : found;
      lines.push_back("  " + shown);
    }
  }
  return lines;
}

std::string shellWord(const std::string& directory) {
  bool windows = kNativePaths.separator == '\\';
  // Characters outside this list bring on quotes, and so does an empty directory, which would
  // otherwise vanish from the command line. The backslash is plain on Windows alone; a POSIX shell
  // would take it as an escape.
  bool plain = !directory.empty() && std::all_of(directory.begin(), directory.end(), [windows](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
           c == '_' || c == '-' || c == '+' || c == ':' || c == ',' || (windows && c == '\\');
  });
  if (plain) return directory;
  // cmd takes double quotes (a path holds none there); a POSIX shell takes
  // anything in single quotes but a single quote.
  if (windows) return "\"" + directory + "\"";
  std::string quoted = "'";
  // A single quote closes the quoted part, adds an escaped quote and opens the next part: it's
  // becomes 'it'\''s'.
  for (char c : directory) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

JournalVerdict journalVerdict(GameReader& game) {
  JournalInspection inspection;
  // A journal that cannot be read is answered as a stop, so the check can go on. journalRemedy has
  // no such catch: there the RunFailure reaches the caller.
  try {
    inspection = inspectGameJournal(game);
  } catch (const RunFailure& failure) {
    return {JournalState::untrusted, true,
            std::string("cannot be read (") + failure.what() + "): every run stops and keeps it"};
  }
  // stops begins as false and is set only in the two states in which the host has to act.
  JournalVerdict verdict{journalStateOf(inspection), false, ""};
  switch (verdict.state) {
    case JournalState::absent:
      // Found in another letter case: a run looks for ZORVIK.JNL by that name alone.
      verdict.text = "not named ZORVIK.JNL as a run writes it: no run undoes it or stops for it";
      break;
    case JournalState::undoneByTheNextRun:
      verdict.text = "a turn was interrupted: the next run first undoes it from this journal (" +
                     entries(inspection.wholeEntries) + ")";
      break;
    case JournalState::untrusted:
      verdict.stops = true;
      verdict.text = "a journal that cannot be trusted (" + inspection.problem + "): every run stops and keeps it; " +
                     setAsideCommand(game) + " moves it aside, and the game plays on as it is now";
      break;
    case JournalState::changedSince:
      verdict.stops = true;
      verdict.text = "a turn was interrupted, and " + joined(inspection.changedSince, game.directory()) +
                     " changed since: every run stops and keeps the journal; " + setAsideCommand(game) +
                     " keeps the game as it is now, " + undoCommand(game) +
                     " puts back what the cut-off turn changed (later changes to those bytes are lost)";
      break;
  }
  return verdict;
}

std::optional<std::string> journalRemedy(GameReader& game) {
  JournalInspection inspection = inspectGameJournal(game);
  switch (journalStateOf(inspection)) {
    case JournalState::absent: return std::nullopt;
    // A run undoes this journal by itself, so the host is sent to zorvik and not to one of the
    // journal commands.
    case JournalState::undoneByTheNextRun:
      return "a turn was interrupted and is still to be undone; run zorvik on the game first, then zrvsetup";
    case JournalState::untrusted:
      return "the journal of an interrupted turn, which cannot be trusted (" + inspection.problem + "); " +
             setAsideCommand(game) + " moves it aside, then zrvsetup";
    case JournalState::changedSince:
      return "the journal of an interrupted turn, whose files changed since (" +
             joined(inspection.changedSince, game.directory()) + "); first " + setAsideCommand(game) +
             " (the game as it is now) or " + undoCommand(game) + " (the turn put back), then zrvsetup";
  }
  // The switch returns for each JournalState; this is reached only by a value outside the
  // enumeration.
  return "";
}

}  // namespace zorvik::tools
