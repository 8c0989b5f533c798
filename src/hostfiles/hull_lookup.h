#pragma once

#include <cstdint>

#include "hostfiles/hull_record.h"
#include "platform/folder.h"

namespace zorvik {

// The game's HULLSPEC.DAT below this size is deleted and the current
// directory's used; that one below its own size holds no usable hulls.
inline constexpr std::int64_t kSmallestGameHullCopy = 10;
inline constexpr std::int64_t kSmallestFallbackHullCopy = 200;

// Where a hull lookup found its record.
enum class HullSource {
  none,              // a hull number below 1: nothing read, the record as it was
  gameDirectory,     // the game's HULLSPEC.DAT of 10 bytes or more
  currentDirectory,  // the fallback copy, after the game's copy was deleted
};

struct HullLookup {
  HullSource source = HullSource::none;
  // The fallback copy is below 200 bytes: no usable hull specifications.
  bool fallbackTooShort = false;
};

// Reads the record of hullNumber into record from HULLSPEC.DAT in game or,
// when that copy is missing or below 10 bytes, deletes it and reads from the
// copy in current (created empty when missing). Records beyond the end of a
// file read as zeros.
HullLookup readHullRecord(const Folder& game, const Folder& current, std::int16_t hullNumber, HullRecord& record);

}  // namespace zorvik
