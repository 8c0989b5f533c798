/*
 * Keeps the run's action count and its growing status text.
 */
#include "run/run_journal.h"

#include "platform/byte_text.h"

namespace zorvik {

void RunJournal::countAction() {
  // Wraps from 32767 to -32768.
  actionCount = static_cast<std::int16_t>(static_cast<std::uint16_t>(actionCount) + 1u);
}

void RunJournal::appendNote(std::string_view note) { appendText(statusText, note); }

}  // namespace zorvik
