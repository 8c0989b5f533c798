#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/shell/report_output.h"

namespace zorvik::tools {

enum class GuideFormat {
  text,      // plain text, lines of at most 72 characters
  markdown,
  html,      // one self-contained page
  fcodes,    // code,flags,description lines for the players' clients, CR LF
};

inline constexpr std::size_t kGuideTextWidth = 72;
inline constexpr std::size_t kFcodeDescriptionLength = 70;

std::optional<GuideFormat> guideFormatNamed(std::string_view name);

// The players' guide that guideFacts found, written in format.
std::string renderGuide(const Json& facts, GuideFormat format);

}  // namespace zorvik::tools
