#include "ships/candidate_hull.h"

#include "hostfiles/hull_lookup.h"
#include "platform/byte_text.h"

namespace zorvik {

void lookUpCandidateHull(RunContext& run, const ShipRecord& ship) {
  HullLookup lookup = readHullRecord(run.game, run.current, ship.hullNumber, run.hullRecord);
  if (lookup.source == HullSource::none) {
    // Appended rather than replacing the text, which would erase the earlier
    // notes of the run from the log.
    run.journal.appendNote(" Hull spec problem player # " + signedDecimal(ship.owner));
  }
  if (lookup.fallbackTooShort) {
    run.console.print(" NO HULLSPEC FOUND !");
    run.journal.appendNote(" NO HULLSPEC.DAT ");
  }
}

}  // namespace zorvik
