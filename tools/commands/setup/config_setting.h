#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "state/config_fields.h"

namespace zorvik::tools {

// One --set NAME=VALUE of zrvsetup.
struct ConfigSetting {
  const ConfigField* field = nullptr;
  std::int16_t value = 0;
};

// The setting, or why the text is none: an unknown name (the message lists
// the valid ones), or a value that is not a signed 16-bit number.
std::variant<ConfigSetting, std::string> parseConfigSetting(std::string_view text);

}  // namespace zorvik::tools
