// Sets a game up for the add-on: creates the building data file ZORVIK.DAT
// (6000 zero bytes). An existing data file is never overwritten.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/file_system.h"
#include "platform/native_process.h"
#include "platform/run_failure.h"
#include "run/game_directory.h"

int main(int argc, char** argv) {
  std::string directory = zorvik::formGameDirectory(zorvik::native::commandTail(argc, argv));
  std::unique_ptr<zorvik::SystemCalls> system = zorvik::native::systemCalls();
  zorvik::FileSystem files(*system);
  try {
    zorvik::File data = files.open(directory, "ZORVIK.DAT");
    std::int64_t size = data.size();
    if (size >= 2) {
      std::printf(size == 6000 ? "ZORVIK.DAT is already set up.\n"
                               : "ZORVIK.DAT holds %lld bytes; move it away to set the game up afresh.\n",
                  static_cast<long long>(size));
      data.close();
      return size == 6000 ? 0 : 1;
    }
    std::array<std::uint8_t, 6000> zeros{};
    data.write(0, zeros);
    data.close();
    std::printf("ZORVIK.DAT created in %s\n", directory.empty() ? "the current directory" : directory.c_str());
    return 0;
  } catch (const zorvik::RunFailure& failure) {
    std::fprintf(stderr, "zrvsetup: %s (error %d)\n", failure.what(), failure.number());
    return 1;
  }
}
