#pragma once

#include <cstdint>
#include <string_view>

namespace zorvik::journal {

// The directory that a name of the journal lies in.
enum class Place : std::uint8_t { game = 0, current = 1 };

// Whether a turn can change a file of this name in place: the host's and the
// add-on's files that the phases open (a missing one is created), the names
// a damaged ZORVIK.DAT is moved to, and in the current directory the
// fallback HULLSPEC.DAT alone. Letter case is ignored, as the run's opens
// ignore it. The journal names nothing else, neither when it is written nor
// when it is read back.
bool isTurnFile(Place place, std::string_view name);

}  // namespace zorvik::journal
