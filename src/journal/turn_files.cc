#include "journal/turn_files.h"

#include <array>

#include "platform/byte_text.h"

namespace zorvik::journal {

namespace {

constexpr std::array<std::string_view, 13> kGameFiles{
    "PDATA.HST",  "SHIP.HST",   "SHIPXY.HST",  "SCD.HST",    "CLOAKC.HST", "HULLSPEC.DAT", "MESSPNT.TMP",
    "MESS.TMP",   "ZORVIK.CFG", "ZORVIK.DAT",  "ZORVIK2.DAT", "ZORVIK.LOG", "ZORVIK.BAD"};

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
  for (std::string_view known : kGameFiles) {
    if (equalsIgnoringAsciiCase(name, known)) return true;
  }
  return isNumberedBackup(name);
}

}  // namespace zorvik::journal
