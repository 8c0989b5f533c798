#pragma once

#include <optional>
#include <string>

#include "commands/shell/report_output.h"
#include "gamefiles/game_reader.h"
#include "platform/clock.h"

namespace zorvik::tools {

// zrvtool guide: what the players of one game need to know to steer Zorvik,
// in this game's numbers: every code, what each building costs and does,
// the reports, the ship rules that are on, and when in the host's turn it
// all happens. current is where a turn looks for its fallback HULLSPEC.DAT;
// hook is where the host runs Zorvik (1 or 2), if the host said so.
Json guideFacts(GameReader& game, GameReader& current, const std::string& gameName, std::optional<int> hook,
                const CalendarDate& written);

}  // namespace zorvik::tools
