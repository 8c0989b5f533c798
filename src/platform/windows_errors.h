#pragma once

namespace zorvik {

// Error codes at the system-call seam are errno values, so that one table
// gives the run's failure numbers on every platform. A Win32 error with no
// errno counterpart travels as kUntranslatedWindowsError + its code: the
// table's default takes it to 75, and describe() still finds the system's
// words for it.
inline constexpr int kUntranslatedWindowsError = 0x40000000;

int errnoForWindowsError(unsigned long code);

}  // namespace zorvik
