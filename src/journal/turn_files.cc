#include "journal/turn_files.h"

#include <array>

#include "hostfiles/turn_file_names.h"
#include "platform/byte_text.h"

namespace zorvik::journal {

namespace {

// Where the parity check moves a damaged ZORVIK.DAT first.
constexpr std::string_view kFirstBackup = "ZORVIK.BAD";

// ZORVIK.B01 … ZORVIK.B99.
bool isNumberedBackup(std::string_view name) {
  if (name.size() != 10 || !equalsIgnoringAsciiCase(name.substr(0, 8), "ZORVIK.B")) return false;
  char tens = name[8];
  char ones = name[9];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return false;
  return tens != '0' || ones != '0';
}

}  // namespace

bool isTurnFile(Place place, std::string_view name) {
  if (place == Place::current) return equalsIgnoringAsciiCase(name, "HULLSPEC.DAT");
  for (std::string_view known : kTurnFileNames) {
    if (equalsIgnoringAsciiCase(name, known)) return true;
  }
  return equalsIgnoringAsciiCase(name, kFirstBackup) || isNumberedBackup(name);
}

}  // namespace zorvik::journal
