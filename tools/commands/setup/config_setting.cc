/*
 * Splits a NAME=VALUE text at its first equals sign and gives back either the field with its
 * 16-bit value or a sentence saying what is wrong. The name is looked up before the value is
 * parsed, so an unknown name is reported even when the value is bad too.
 */
#include "commands/setup/config_setting.h"

#include <charconv>
#include <limits>
#include <vector>

#include "commands/shell/suggestion.h"

namespace zorvik::tools {

namespace {

std::string fieldNames() {
  std::string names;
  for (const ConfigField& field : configFields()) {
    if (!names.empty()) names += ", ";
    names += field.name;
  }
  return names;
}

std::string unknownField(std::string_view name) {
  std::vector<std::string> names;
  for (const ConfigField& field : configFields()) names.emplace_back(field.name);
  std::string near = suggestion(name, names);
  std::string text = "no configuration field is called '" + std::string(name) + "'";
  return text + (near.empty() ? "; the fields are: " + fieldNames() : near);
}

}  // namespace

std::variant<ConfigSetting, std::string> parseConfigSetting(std::string_view text) {
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    return "use --set NAME=VALUE, not --set " + std::string(text);
  }
  std::string_view name = text.substr(0, equals);
  std::string_view value = text.substr(equals + 1);
  const ConfigField* field = findConfigField(name);
  if (field == nullptr) {
    return unknownField(name);
  }
  // from_chars takes a minus sign but no plus, so one leading plus is dropped: "+5" is read as
  // "5".
  std::string_view digits = !value.empty() && value[0] == '+' ? value.substr(1) : value;
  long long number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Without this test "+-5" would pass as -5 once its plus is gone.
  bool doubleSign = digits.size() < value.size() && !digits.empty() && digits[0] == '-';
  // A number too large for long long still has all its digits consumed, so it passes here and gets
  // the range message below; "12x" stops early and is refused here.
  if (digits.empty() || doubleSign || error == std::errc::invalid_argument || end != digits.data() + digits.size()) {
    return "the value of " + std::string(name) + " must be a whole number, not '" + std::string(value) + "'";
  }
  if (error == std::errc::result_out_of_range || number < std::numeric_limits<std::int16_t>::min() ||
      number > std::numeric_limits<std::int16_t>::max()) {
    return "the value of " + std::string(name) + " must lie in -32768 ... 32767, not " + std::string(value);
  }
  return ConfigSetting{field, static_cast<std::int16_t>(number)};
}

}  // namespace zorvik::tools
