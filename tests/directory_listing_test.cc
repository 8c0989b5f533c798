// Which entry stands for a name in a directory that holds it in more than
// one spelling, as the listing is kept up to date by the run's creations and
// removals.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/directory_listing.h"

namespace zorvik {
namespace {

TEST(DirectoryListingTest, FirstSpellingInByteOrderStandsForTheNameThroughAdditionsAndRemovals) {
  DirectoryListing listing({"pdata.hst", "Pdata.hst", "SHIP.HST", "pdata.hst"});
  EXPECT_TRUE(listing.contains("pdata.hst"));
  EXPECT_TRUE(listing.contains("Pdata.hst"));
  EXPECT_FALSE(listing.contains("PDATA.HST"));
  EXPECT_EQ(listing.caseVariant("PDATA.HST"), "Pdata.hst");
  EXPECT_EQ(listing.entryFor("pdata.hst"), "pdata.hst");
  EXPECT_EQ(listing.entryFor("PDATA.HST"), "Pdata.hst");
  EXPECT_EQ(listing.caseVariant("ship.hst"), "SHIP.HST");
  EXPECT_EQ(listing.caseVariant("MESS.TMP"), std::nullopt);

  // A spelling before the others in byte order takes the lead; one made twice is one.
  listing.add("PDATA.HST");
  listing.add("PDATA.HST");
  EXPECT_EQ(listing.caseVariant("pdata.hst"), "PDATA.HST");
  listing.add("pDATA.HST");
  EXPECT_EQ(listing.caseVariant("pdata.hst"), "PDATA.HST");

  // Removed, the lead passes to the first of the rest; a removed other
  // spelling leaves the lead alone.
  struct Step {
    const char* removed;
    std::optional<std::string> lead;
  };
  const std::vector<Step> steps = {
      {"pdata.hst", "PDATA.HST"}, {"PDATA.HST", "Pdata.hst"}, {"PDATA.HST", "Pdata.hst"},
      {"Pdata.hst", "pDATA.HST"}, {"pDATA.HST", std::nullopt},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.removed);
    listing.remove(step.removed);
    EXPECT_FALSE(listing.contains(step.removed));
    EXPECT_EQ(listing.caseVariant("Pdata.HST"), step.lead);
  }
  EXPECT_EQ(listing.caseVariant("SHIP.hst"), "SHIP.HST");
  listing.add("pdata.hst");
  EXPECT_EQ(listing.entryFor("PDATA.HST"), "pdata.hst");
}

}  // namespace
}  // namespace zorvik
