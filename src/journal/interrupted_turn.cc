/*
 * Rolls back a turn that a killed run left half done. The journal is opened and judged first, and
 * both refusals throw before a byte is written. Next a mark of the undo is added to the journal
 * and synced, the entries are undone with the contents and places that judge filled in, and only
 * then is the journal removed. An exception anywhere before the removal therefore leaves the
 * journal for another try.
 */
#include "journal/interrupted_turn.h"

#include "journal/change_journal.h"
#include "journal/journal_judgement.h"
#include "platform/failure_numbers.h"
#include "platform/run_failure.h"

namespace zorvik {

namespace {

// An empty game directory is shown as ".", so that the commands in the messages have a directory
// to name.
std::string shownDirectory(const std::string& gameDirectory) {
  return gameDirectory.empty() ? std::string(".") : gameDirectory;
}

std::string listed(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += (text.empty() ? "" : ", ") + path;
  return text;
}

}  // namespace

bool undoInterruptedTurn(FileSystem& files, const std::string& gameDirectory, RecoveryMode mode,
                         std::vector<std::string>* timesNotPutBack) {
  std::string name(ChangeJournal::kName);
  std::optional<File> journal = files.openEntry(gameDirectory, name, /*create=*/false);
  if (!journal) return false;
  journal::JournalContents contents;
  journal::UndoPlaces places;
  JournalInspection inspection = journal::judge(files, gameDirectory, *journal, contents, places);
  std::string directory = shownDirectory(gameDirectory);
  if (!inspection.trusted) {
    throw RunFailure(failure::kAccessDenied,
                     "an earlier run was cut off in the middle of a turn, but its journal " + journal->path() +
                         " cannot be trusted: " + inspection.problem +
                         ". Nothing is changed and the journal is kept. To play on with the game as it is now, "
                         "set the journal aside: zrvsetup --set-aside-journal " + directory);
  }
  // In the other mode the list of changed files is not looked at further and the undo goes ahead
  // over them.
  if (!inspection.changedSince.empty() && mode == RecoveryMode::onlyWhenUntouched) {
    throw RunFailure(failure::kAccessDenied,
                     "an earlier run was cut off in the middle of a turn, and since then another program (or a "
                     "disk that tore a write) changed " +
                         listed(inspection.whatChanged) +
                         ". Nothing is changed and the journal is kept. To keep the game as it is now: "
                         "zrvsetup --set-aside-journal " + directory +
                         "; to put back what the cut-off turn changed, losing the later changes to those bytes: "
                         "zrvsetup --undo-journal " + directory);
  }
  // Marked first: should this undo be cut off too, its own writes are not
  // taken for another program's at the next try.
  journal::Entry undoing;
  undoing.kind = journal::Kind::undoing;
  // The mark goes right at wholeEnd and in the version of the journal found, so its count of
  // numbers fits that format. No header is written to count it.
  journal->write(contents.wholeEnd, journal::encodeEntry(undoing, {}, contents.version));
  journal->sync();
  std::vector<std::string> times = journal::undoEntries(files, places, contents.entries, *journal);
  // Added to what the caller's list already holds.
  if (timesNotPutBack != nullptr) timesNotPutBack->insert(timesNotPutBack->end(), times.begin(), times.end());
  journal->close();
  files.removeIfPresent(gameDirectory, name);
  // Until the directory is synced, a crash could bring the journal back, and the next start would
  // undo the turn again.
  files.syncDirectory(gameDirectory);
  return true;
}

}  // namespace zorvik
