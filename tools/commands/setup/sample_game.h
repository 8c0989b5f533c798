#pragma once

#include <ostream>
#include <string>

#include "commands/shell/report_output.h"

namespace zorvik::tools {

// zrvtool sample DIR: writes the host's files of a small sample game, in
// which a turn has something to do for every rule, into DIR. DIR must not
// exist (its parent must) or be an empty directory: nothing is ever
// overwritten or deleted. The add-on's own files come from zrvsetup.
enum class SampleNames { capitals, lowerCase };
Json writeSampleGame(const std::string& directory, SampleNames names = SampleNames::capitals);
void printSampleGame(const Json& facts, std::ostream& out);

}  // namespace zorvik::tools
