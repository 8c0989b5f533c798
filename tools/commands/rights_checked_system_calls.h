#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/relocated_system_calls.h"
#include "platform/forwarding_system_calls.h"

namespace zorvik::tools {

// A dry run's copy that answers with the real game's rights: before a call
// acts on the copy of a file or directory, the real one is asked whether
// this user could do the same there (see real_rights.h), and a refusal
// there is the call's result. The turn on the copy thus meets every refusal
// of the real game at the call where the real turn meets it, through the
// same code, while the bytes in the copy decide the rest. Files the turn
// created itself (and names it removed or renamed) are its own from then on
// and are not asked about again.
class RightsCheckedSystemCalls : public ForwardingSystemCalls {
 public:
  using Move = RelocatedSystemCalls::Move;
  RightsCheckedSystemCalls(SystemCalls& system, std::vector<Move> copies);

  Result open(const std::string& path, OpenAccess access, bool create) override;
  Result remove(const std::string& path) override;
  Result rename(const std::string& from, const std::string& to) override;
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override;
  Result syncDirectory(const std::string& directory) override;
  Result lockDirectory(const std::string& directory) override;
  // A link in the real game is a link, whatever stands for it in the copy.
  Result isSymbolicLink(const std::string& path) override;

 private:
  // The real counterpart of a path in the copy, if it has one that decides.
  std::optional<std::string> realOf(const std::string& path) const;
  void becomesOwn(const std::string& path) { standsFor_[path] = std::nullopt; }

  std::vector<Move> copies_;
  // Names whose counterpart changed during the turn: nullopt for the
  // turn's own, else the real file a renamed one came from.
  std::unordered_map<std::string, std::optional<std::string>> standsFor_;
};

}  // namespace zorvik::tools
