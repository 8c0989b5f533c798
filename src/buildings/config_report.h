#pragma once

#include <string>

#include "state/run_context.h"

namespace zorvik {

// Sends the add-on's configuration, in two messages, to every player who set
// "con" on a planet of theirs and "noc" on none.
void sendConfigReport(RunContext& run);

// The two texts of the report.
std::string configReportFirstText(const AddonConfig& config);
std::string configReportSecondText(const AddonConfig& config);

}  // namespace zorvik
