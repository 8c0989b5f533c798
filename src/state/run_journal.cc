/*
 * Counts the run's actions with 16-bit addition and gathers its notes in one status text.
 */
#include "state/run_journal.h"

#include "hostfiles/wrapping_arithmetic.h"
#include "platform/byte_text.h"

namespace zorvik {

void RunJournal::countAction() { actionCount = add16(actionCount, 1); }

void RunJournal::appendNote(std::string_view note) { appendText(statusText, note); }

}  // namespace zorvik
