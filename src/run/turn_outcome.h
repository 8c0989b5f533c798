#pragma once

#include <cstdint>
#include <string>

#include "journal/journal_stage.h"

namespace zorvik {

// How a turn ended. Only completed did the turn's work; in every other case
// the game is as the run found it (a moved-aside ZORVIK.DAT apart).
enum class TurnEnd {
  completed,        // every phase ran and the log entry is written
  stoppedAtParity,  // ZORVIK.DAT failed the parity check; see ParityStop
  failed,           // the error trap ended the run; see failureNumber
  notAdmitted,      // the caller's admission said no before anything changed
};

// Why the parity check stopped a run.
enum class ParityStop {
  none,
  notSetUp,    // ZORVIK.DAT missing or under 2 bytes: "You must run ZRVSETUP.exe first !"
  movedAside,  // ZORVIK.DAT of another size, moved aside as a backup
};

// What a run tells its caller: zorvik's main maps every outcome to status 0,
// the tools read it.
struct TurnOutcome {
  TurnEnd end = TurnEnd::failed;
  ParityStop parityStop = ParityStop::none;
  int failureNumber = 0;    // failed: the number the console shows
  std::string failure;      // failed: the file and the cause, as standard error names them
  JournalStage journalStage = JournalStage::clean;  // as the run left the journal
  std::int16_t actions = 0;  // the action count of the log entry
  int messages = 0;          // messages the run put into the outbox

  bool completed() const { return end == TurnEnd::completed; }
};

}  // namespace zorvik
