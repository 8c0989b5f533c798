#pragma once

#include <string>
#include <string_view>

namespace zorvik::tools {

// Byte texts from game files (friendly codes, messages, log lines, file
// names) are shown as they are where they are plain ASCII. Any other byte is
// written as \xNN on a terminal, so that no byte of a file can reach the
// terminal as a control sequence.
std::string printable(std::string_view bytes);
// The same for a line of the programs' own words, which name paths: a
// backslash, the separator of Windows paths, stays one.
std::string printableLine(std::string_view bytes);

// For JSON, which must be UTF-8: every byte becomes the character of the same
// number (Latin-1), so nothing is lost and a reader can get the bytes back.
std::string utf8FromBytes(std::string_view bytes);
// The bytes back from a text that utf8FromBytes made.
std::string bytesFromUtf8(std::string_view text);

}  // namespace zorvik::tools
