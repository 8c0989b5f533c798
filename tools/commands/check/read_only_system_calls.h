#pragma once

#include "platform/forwarding_system_calls.h"

namespace zorvik::tools {

// The system as a turn without its commit meets it: opens, reads, listings
// and the game's lock go to the real one, every change of the disk is
// refused (a turn held in memory asks for none), and the syncs and times
// of a cut-off turn's undo held in memory are taken as done. Whether the
// game's lock was held by another run is kept, for the caller to tell.
class ReadOnlySystemCalls : public ForwardingSystemCalls {
 public:
  using ForwardingSystemCalls::ForwardingSystemCalls;

  Result open(const std::string& path, OpenAccess access, bool create) override;
  Result writeAt(int, const std::uint8_t*, std::size_t, std::int64_t) override { return refused(); }
  Result truncate(int, std::int64_t) override { return refused(); }
  Result remove(const std::string&) override { return refused(); }
  Result rename(const std::string&, const std::string&) override { return refused(); }
  Result sync(int) override { return {}; }
  Result syncDirectory(const std::string&) override { return {}; }
  Result setTimes(int, FileTimes) override { return {}; }
  Result lockDirectory(const std::string& directory) override;

  // Whether a lock was refused because another process holds it.
  bool lockWasHeld() const { return lockWasHeld_; }

 private:
  static Result refused();

  bool lockWasHeld_ = false;
};

}  // namespace zorvik::tools
