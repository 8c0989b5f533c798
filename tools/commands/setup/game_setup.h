#pragma once

#include <string>
#include <vector>

#include "commands/setup/config_setting.h"
#include "commands/shell/tool_services.h"

namespace zorvik::tools {

struct SetupRequest {
  std::string directory;  // "" or ending in a separator
  std::vector<ConfigSetting> settings;
  bool reset = false;  // fresh building tables, the old ones kept as backups
  bool force = false;  // a reset may replace backups of an earlier one
  bool emptyTables = false;      // empty tables may be created in a game that has played
  bool withoutPlanets = false;   // a directory without PDATA.HST may be set up
  bool allowOutOfRange = false;  // settings outside their sensible range may be written
  bool quiet = false;            // files left as they are go unmentioned
};

// Sets the game in request.directory up for the add-on, as zrvsetup does:
// creates the state files that are missing (an empty one counts as missing),
// never overwrites one, then applies the settings. Unless the request
// overrides it, it refuses a directory without PDATA.HST, empty tables in a
// game that has played, and settings outside their sensible range. Says on
// out what it did; a failure is told on err. Returns the exit status.
int setUpGame(const SetupRequest& request, ToolServices& services);

}  // namespace zorvik::tools
