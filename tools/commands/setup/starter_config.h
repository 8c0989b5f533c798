#pragma once

#include "state/addon_config.h"

namespace zorvik::tools {

// The configuration that zrvsetup writes into a new game: every building
// costs something and does something, and both ship rules are off. The
// README gives the values and the reasons for them.
AddonConfig starterConfig();

}  // namespace zorvik::tools
