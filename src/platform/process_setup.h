#pragma once

namespace zorvik {

// Makes the process safe to run a turn in, before anything else happens:
// the standard streams are open (a closed one would hand its number to the
// first game file, and console text would land in it), a collector of the
// output that has gone away ends nothing, and a file-size limit is a failing
// write rather than a death by signal. Each platform has its own
// (posix_process_setup.cc, windows_process_setup.cc).
void prepareProcess();

}  // namespace zorvik
