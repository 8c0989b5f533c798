#pragma once

#include <string_view>

namespace zorvik {

// What every program says of its licence under its version line.
inline constexpr std::string_view kLicenceNotice =
    "Copyright (c) 2026 Zorvik developers.\n"
    "Published under the MIT licence, without any warranty; the LICENSE file holds its whole text.";

}  // namespace zorvik
