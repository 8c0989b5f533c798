/*
 * Picks the candidate nearest to a mistyped word, by edit distance without regard to letter case,
 * and words it as a hint to put behind an error message. When several candidates are equally near
 * there is no hint.
 */
#include "commands/shell/suggestion.h"

#include <algorithm>

#include "platform/byte_text.h"

namespace zorvik::tools {

namespace {

// Keeps a single row of the distance table: after round i, row[j] is the distance from the first i
// characters of a to the first j of b. "chekc" and "check" are 2 apart, as a swap costs two
// replacements.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] is saved before it is overwritten, because the next column needs it as its
      // diagonal.
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string suggestion(std::string_view word, const std::vector<std::string>& candidates) {
  // The nearest candidate within two edits, when no other is as near.
  std::vector<std::string> nearest;
  std::size_t best = 3;
  for (const std::string& candidate : candidates) {
    // "-V" matches "--version" at distance 0; two long options with the same first letter tie, and
    // then neither is suggested.
    bool shortForm = word.size() == 2 && word[0] == '-' && word[1] != '-' && candidate.size() > 2 &&
                     candidate.starts_with("--") && asciiLower(word[1]) == asciiLower(candidate[2]);
    std::size_t distance = shortForm ? 0 : editDistance(asciiLowered(word), asciiLowered(candidate));
    if (distance < best) {
      best = distance;
      nearest.clear();
    }
    if (distance == best) nearest.push_back(candidate);
  }
  return nearest.size() == 1 ? "; did you mean '" + nearest.front() + "'?" : "";
}

}  // namespace zorvik::tools
