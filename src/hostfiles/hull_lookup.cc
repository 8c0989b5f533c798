#include "hostfiles/hull_lookup.h"

#include <array>

#include "platform/byte_text.h"

namespace zorvik {

namespace {

constexpr std::int64_t kSmallestGameCopy = 10;
constexpr std::int64_t kSmallestFallbackCopy = 200;
constexpr std::string_view kCurrentDirectory = "";

// Read into the run's hull record; returns the size of the file read.
std::int64_t readFrom(RunContext& run, File& file, std::int16_t hullNumber) {
  // 64-bit offset: hull numbers of 548 and more reach past 32767 bytes.
  std::int64_t offset = std::int64_t{60} * (hullNumber - 1);
  std::array<std::uint8_t, sizeof(HullRecord)> bytes{};
  file.read(offset, bytes);
  run.hullRecord = recordFromBytes<HullRecord>(bytes);
  return file.size();
}

}  // namespace

void readHullRecord(RunContext& run, std::int16_t hullNumber, std::int16_t owner) {
  if (hullNumber < 1) {
    // Appended rather than replacing the text, which would erase the earlier
    // notes of the run from the log.
    run.journal.appendNote(" Hull spec problem player # " + signedDecimal(owner));
    return;
  }

  File gameCopy = run.files.open(run.gameDirectory, "HULLSPEC.DAT");
  std::int64_t size = readFrom(run, gameCopy, hullNumber);
  gameCopy.close();
  if (size >= kSmallestGameCopy) return;

  run.files.remove(run.gameDirectory, "HULLSPEC.DAT");
  File fallback = run.files.open(std::string(kCurrentDirectory), "HULLSPEC.DAT");
  if (readFrom(run, fallback, hullNumber) < kSmallestFallbackCopy) {
    run.console.print(" NO HULLSPEC FOUND !");
    run.journal.appendNote(" NO HULLSPEC.DAT ");
  }
  fallback.close();
}

}  // namespace zorvik
