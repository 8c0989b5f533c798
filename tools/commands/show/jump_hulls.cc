/*
 * Derives the hull count from the size of the hull file alone, without reading its records.
 */
#include "commands/show/jump_hulls.h"

#include <algorithm>
#include <limits>

#include "hostfiles/hull_lookup.h"
#include "hostfiles/hull_record.h"

namespace zorvik::tools {

namespace {

// Counts whole records only, and limits the count before narrowing it to 32 bits.
std::int32_t hullsIn(std::int64_t size) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(size / static_cast<std::int64_t>(sizeof(HullRecord)), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// The size test applies to the game's copy only; a small fallback still counts, so 0 differs from
// nullopt.
std::optional<std::int32_t> hullsTheTurnFinds(GameReader& game, GameReader& current) {
  std::optional<GameReader::Found> own = game.find("HULLSPEC.DAT");
  if (own && own->kind == EntryKind::file && own->size >= kSmallestGameHullCopy) return hullsIn(own->size);
  std::optional<GameReader::Found> fallback = current.find("HULLSPEC.DAT");
  if (fallback && fallback->kind == EntryKind::file) return hullsIn(fallback->size);
  return std::nullopt;
}

}  // namespace zorvik::tools
