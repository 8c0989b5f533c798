/*
 * Takes a game out of the state an interrupted turn left it in, either by renaming its journal or
 * by undoing the turn. Both entry points build a StuckJournal and call one of its two actions
 * inside runGuarded. Each action starts with open(), which takes the directory lock, judges the
 * journal and prints what it holds, before anything changes. The lock and the verdict stay in the
 * object, so the decision to go on or refuse and the change itself fall under one lock. A refusal
 * is a thrown ToolFailure.
 */
#include "commands/setup/stuck_journal.h"

#include <new>
#include <optional>

#include "commands/shell/command_line.h"
#include "commands/shell/guarded_command.h"
#include "commands/check/journal_verdict.h"
#include "gamefiles/game_reader.h"
#include "gamefiles/tool_failure.h"
#include "journal/change_journal.h"
#include "journal/interrupted_turn.h"
#include "platform/directory_lock.h"
#include "platform/file_system.h"
#include "platform/run_failure.h"

namespace zorvik::tools {

namespace {

constexpr std::string_view kProgram = "zrvsetup";
constexpr int kLastAsideNumber = 99;
constexpr std::string_view kJournal = ChangeJournal::kName;

// The game's journal under the lock, as both ways out begin.
class StuckJournal {
 public:
  StuckJournal(const std::string& directory, ToolServices& services)
      : services_(services), reader_(services.system, directory), files_(services.system) {}

  // The journal by the one name a run looks for, as a run judges it.
  std::string open() {
    reader_.requireDirectory();
    // Locked before the inspection: a turn that takes the same lock cannot change the journal
    // between the verdict and the rename or undo that rests on it.
    lock_.emplace(services_.system, reader_.directory());
    inspection_ = inspectGameJournal(reader_);
    if (!inspection_->present) throw ToolFailure(path() + ": not there: no turn is to be undone");
    for (const std::string& line : journalDescription(*inspection_, reader_.directory())) say(line);
    return path();
  }

  void setAside() {
    std::string journal = open();
    // Only this state is refused here; an untrusted journal goes on to the rename, since undo()
    // turns it away.
    if (journalStateOf(*inspection_) == JournalState::undoneByTheNextRun) {
      throw ToolFailure(journal + ": whole, and nothing changed since: the next run of zorvik undoes the "
                        "interrupted turn on its own; set aside, its half-done changes would stay in the game");
    }
    std::string aside = freeAsideName();
    files_.rename(reader_.directory(), std::string(kJournal), aside);
    // The rename has already happened when the sync fails, so the message gives the new name and
    // says what may come back, rather than that nothing moved.
    SystemCalls::Result synced = services_.system.syncDirectory(reader_.directory());
    if (!synced.ok()) {
      throw ToolFailure(reader_.shownDirectory() + ": " + std::string(kJournal) + " is set aside as " + aside +
                        ", but the directory cannot be synced (" + services_.system.describe(synced.error) +
                        "): after a power cut it may be back; run zrvsetup --set-aside-journal again then");
    }
    say("set aside as " + aside + "; the next turn plays on the game as it is now");
  }

  void undo() {
    std::string journal = open();
    JournalState state = journalStateOf(*inspection_);
    if (state == JournalState::untrusted) {
      throw ToolFailure(journal + ": cannot be trusted, so nothing is put back; zrvsetup --set-aside-journal " +
                        shellWord(reader_.shownDirectory()) + " moves it aside, keeping the game as it is now");
    }
    if (state == JournalState::changedSince) {
      say("what was written since over the bytes that the interrupted turn changed is lost: the undo overwrites "
          "or cuts away what is named above");
    }
    // A FileSystem of its own: nothing the look at the journal learnt is taken for granted.
    FileSystem files(services_.system);
    // Filled with what could not be restored of the files' times. That is only warned about, and
    // the status stays kSucceeded, because the bytes are back.
    std::vector<std::string> timesNotPutBack;
    if (!undoInterruptedTurn(files, reader_.directory(), RecoveryMode::evenWhenChangedSince, &timesNotPutBack)) {
      throw ToolFailure(journal + ": gone before it could be undone; nothing is put back");
    }
    for (const std::string& refused : timesNotPutBack) say("warning: " + refused + "; its bytes are put back");
    say("the game is put back as it was before the interrupted turn, and the journal is removed");
  }

 private:
  void say(const std::string& text) { services_.out << kJournal << ": " << text << "\n"; }
  std::string path() const { return reader_.directory() + std::string(kJournal); }

  // ZORVIK.J01 ... ZORVIK.J99: names that a DOS host can hold. A name taken
  // in any letter case is passed over.
  std::string freeAsideName() {
    // Cuts the last two letters: ZORVIK.JNL gives ZORVIK.J, and number 7 then gives ZORVIK.J07.
    std::string stem(kJournal.substr(0, kJournal.size() - 2));
    for (int number = 1; number <= kLastAsideNumber; ++number) {
      std::string name = stem + (number < 10 ? "0" : "") + std::to_string(number);
      if (!reader_.find(name)) return name;
    }
    throw ToolFailure(reader_.directory() + stem + "01 ... " + stem +
                      "99: every name is taken, so the journal stays where it is; move old ones away first");
  }

  ToolServices& services_;
  GameReader reader_;
  FileSystem files_;
  // Empty until open(), then held until the object goes, after the last line is printed.
  std::optional<DirectoryLock> lock_;
  std::optional<JournalInspection> inspection_;
};

}  // namespace

int setAsideJournal(const std::string& directory, ToolServices& services) {
  // Built outside the guard, so the constructor neither locks nor inspects; open() does both
  // inside it, where runGuarded sees a failure.
  StuckJournal journal(directory, services);
  return runGuarded(kProgram, services, [&] {
    journal.setAside();
    return kSucceeded;
  });
}

int undoJournal(const std::string& directory, ToolServices& services) {
  StuckJournal journal(directory, services);
  return runGuarded(kProgram, services, [&] {
    journal.undo();
    return kSucceeded;
  });
}

}  // namespace zorvik::tools
