#pragma once

namespace zorvik {

// Where the journal of a running turn stands. Every change of stage is made
// in ChangeJournal (change_journal.cc), along these arrows only:
//
//            first change                  ZORVIK.JN~ synced and renamed
//   clean ───────────────▶ creating ───────────────────────────────▶ open
//     │                       │                                        │  │
//     │ commit (nothing       │ undo: ZORVIK.JN~ removed               │  │ undo: every change put
//     │ was changed)          ▼                                        │  │ back, ZORVIK.JNL removed
//     │                     undone ◀──────────────────────────────────────┘
//     │                                                                │
//     │                                  commit: files and directories │
//     └───────────────────▶ committed ◀── synced, ZORVIK.JNL removed ──┘
//
// A failure leaves the stage as it was: in open the journal is on the disk
// and covers every change, so the next run undoes the turn from it. From
// committed on the turn stands, whatever fails afterwards.
enum class JournalStage {
  clean,      // nothing written, the journal included
  creating,   // ZORVIK.JN~ is being written; no file of the game has changed
  open,       // ZORVIK.JNL is on the disk and covers every change made
  committed,  // the journal is removed: the turn stands
  undone,     // every change is put back and the journal removed
};

}  // namespace zorvik
