#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "state/addon_config.h"

namespace zorvik {

// One field of ZORVIK.CFG: the name a host sets it by and the label that the
// configuration report shows the players in front of its value.
struct ConfigField {
  std::string_view name;
  std::string_view label;
  Int16LE AddonConfig::*member;

  std::int16_t get(const AddonConfig& config) const { return config.*member; }
  void set(AddonConfig& config, std::int16_t value) const { config.*member = value; }
};

inline constexpr std::size_t kConfigFieldCount = sizeof(AddonConfig) / sizeof(Int16LE);

// Every field, in the order of the file: field k lies at byte offset 2 * k.
const std::array<ConfigField, kConfigFieldCount>& configFields();

// The field of that name (exactly as written), or nullptr.
const ConfigField* findConfigField(std::string_view name);
// The field that stands for member; every member has one.
const ConfigField& configFieldOf(Int16LE AddonConfig::*member);
// Byte offset of the field in ZORVIK.CFG.
std::size_t offsetOf(const ConfigField& field);

}  // namespace zorvik
