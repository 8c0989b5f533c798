#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gamefiles/game_reader.h"
#include "journal/journal_inspection.h"

namespace zorvik::tools {

// What a ZORVIK.JNL that a cut-off turn left means for the next turn.
enum class JournalState {
  absent,
  undoneByTheNextRun,  // whole, and its files as the cut-off run left them
  untrusted,           // the next run stops and keeps it, until it is set aside
  changedSince,        // the next run stops and keeps it, until it is set aside or undone
};

// The journal of the game that game reads, as a run judges it; an entry of
// that name that is no regular file (a directory, a FIFO) is a journal that
// cannot be trusted, which a run cannot open either.
JournalInspection inspectGameJournal(GameReader& game);

JournalState journalStateOf(const JournalInspection& inspection);

// What the journal holds, in lines for a host: its entries and files,
// whether it is whole or what is wrong with it, which files changed since.
std::vector<std::string> journalDescription(const JournalInspection& inspection, const std::string& gameDirectory);

struct JournalVerdict {
  JournalState state = JournalState::absent;
  bool stops = false;  // the next turn stops until the host acts
  std::string text;    // one line: what the next run does, and the commands that help
};

// The word on the journal of the game that game reads, for zrvtool check.
JournalVerdict journalVerdict(GameReader& game);

// What a host does with a game's journal before zrvsetup can set the game
// up: run zorvik, or one of the journal commands; nothing without a journal.
std::optional<std::string> journalRemedy(GameReader& game);

// directory as a host types it again into a shell.
std::string shellWord(const std::string& directory);

}  // namespace zorvik::tools
