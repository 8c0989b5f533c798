#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/addon_config.h"

namespace zorvik {

// One field of ZORVIK.CFG: the name a host sets it by, the label that the
// configuration report shows the players in front of its value, and the
// values in which the rules give it a sensible meaning, with why the values
// below and above mean nothing sensible. A turn uses every value as stored;
// the range is the tools' advice to a host.
struct ConfigField {
  std::string_view name;
  std::string_view label;
  Int16LE AddonConfig::*member;
  std::int16_t lowest;
  std::int16_t highest;  // for randomJumpHull: at most; the hull file bounds it
  std::string_view whyNotBelow;
  std::string_view whyNotAbove;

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

// Whether the field's highest sensible value is the number of hulls in the
// hull file rather than a constant.
bool boundedByHullFile(const ConfigField& field);

struct FieldRange {
  std::int16_t lowest;
  std::int16_t highest;
};
// The field's sensible range. hulls: the hull records of the HULLSPEC.DAT
// that a turn finds, nullopt when it finds none; only randomJumpHull uses it.
FieldRange rangeOf(const ConfigField& field, std::optional<std::int32_t> hulls);

// Why value is outside the field's sensible range, as "lies outside its
// sensible range 0 ... 100: happiness never rises past 100"; nullopt when it
// is inside.
std::optional<std::string> outOfRange(const ConfigField& field, std::int16_t value, std::optional<std::int32_t> hulls);

}  // namespace zorvik
