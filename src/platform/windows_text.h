#pragma once

#include <string>
#include <string_view>

namespace zorvik {

// Texts of the run are bytes in the ANSI code page, as a DOS program's were;
// the system's wide texts are converted at the seam.

// A character the code page lacks becomes '?', never a look-alike: a
// best-fit mapping could turn a harmless character into a quote or a
// separator and so change what a path names.
std::string ansiFromWide(std::wstring_view text);
// False when text is no valid sequence in the code page.
bool wideFromAnsi(std::string_view text, std::wstring& wide);

}  // namespace zorvik
