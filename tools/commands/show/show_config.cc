#include "commands/show/show_config.h"

#include "commands/show/jump_hulls.h"
#include "gamefiles/counted.h"
#include "gamefiles/state_contents.h"
#include "state/config_fields.h"
#include "state/configuration_file.h"

namespace zorvik::tools {

namespace {

// The line of the configuration report, as players read it.
std::string shownToPlayers(const ConfigField& field, std::int16_t value) {
  std::string line(field.label);
  if (field.member != &AddonConfig::birdmenCloakFreighters) return line + std::to_string(value);
  // Any other value shows nothing after the label.
  if (value == 0) line += "no";
  if (value == 1) line += "yes";
  return line;
}

std::string layoutName(ConfigLayout layout) {
  switch (layout) {
    case ConfigLayout::current: return "current";
    case ConfigLayout::old: return "old";
    case ConfigLayout::longer: return "longer";
  }
  return "current";
}

std::string layoutNote(ConfigLayout layout, std::int64_t size) {
  switch (layout) {
    case ConfigLayout::current: return "";
    case ConfigLayout::old:
      return "the older layout of " + counted(size, "byte") + ": the next turn upgrades it to 50 bytes with these values";
    case ConfigLayout::longer:
      return std::to_string(size) + " bytes, more than 50: every turn shows \"" + wrongSizeLine(size) +
             "\" and uses the first 50";
  }
  return "";
}

}  // namespace

Json configFacts(GameReader& game, GameReader& current) {
  GameReader::Found file = game.require("ZORVIK.CFG", "a turn would create it with every cost 0; run zrvsetup first");
  ConfigContents contents = configFromBytes(game.readAll(file, 1 << 20));
  std::optional<std::int32_t> hulls = hullsTheTurnFinds(game, current);
  Json fields = Json::array();
  for (const ConfigField& field : configFields()) {
    std::int16_t value = field.get(contents.config);
    FieldRange range = rangeOf(field, hulls);
    std::optional<std::string> outside = outOfRange(field, value, hulls);
    fields.push_back({{"name", field.name},
                      {"offset", offsetOf(field)},
                      {"value", value},
                      {"label", field.label},
                      {"shown", shownToPlayers(field, value)},
                      {"lowest", range.lowest},
                      {"highest", range.highest},
                      {"outOfRange", outside ? Json(*outside) : Json()}});
  }
  Json facts = {{"file", file.entry}, {"size", file.size}, {"layout", layoutName(contents.layout)}};
  std::string note = layoutNote(contents.layout, file.size);
  facts["note"] = note.empty() ? Json() : Json(note);
  facts["fields"] = fields;
  return facts;
}

void printConfig(const Json& facts, std::ostream& out) {
  out << facts["file"].get<std::string>() << ": " << counted(facts["size"].get<std::int64_t>(), "byte") << "\n";
  if (!facts["note"].is_null()) out << "note: " << facts["note"].get<std::string>() << "\n";
  std::vector<std::vector<std::string>> rows{{"field", "value", "sensible", "players see"}};
  for (const Json& field : facts["fields"]) {
    rows.push_back({field["name"].get<std::string>(), std::to_string(field["value"].get<int>()),
                    std::to_string(field["lowest"].get<int>()) + " ... " + std::to_string(field["highest"].get<int>()),
                    field["shown"].get<std::string>()});
  }
  out << formatTable(rows, "lrrl");
  for (const Json& field : facts["fields"]) {
    if (field["outOfRange"].is_null()) continue;
    out << "warning: " << field["name"].get<std::string>() << " " << field["value"].get<int>() << " "
        << field["outOfRange"].get<std::string>() << "\n";
  }
}

}  // namespace zorvik::tools
