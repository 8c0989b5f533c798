#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/process_setup.h"

namespace zorvik {

void prepareProcess() {
  // Unattended hosts: a drive without its disk or a crash must end the run,
  // not wait for someone to click a dialog box away.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
  // The console's line end is written as CR LF already; the C runtime must
  // not add a second CR. Standard error keeps the runtime's text mode, which
  // ends its lines in CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  // The runtime has no line buffering; unbuffered output keeps the error
  // line ahead of its explanation on standard error when both share a file.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Nothing else to guard: the run's files live in handles of their own,
  // which a closed standard stream cannot hand its number to; a write to a
  // pipe nobody reads fails without a signal; and there is no signal for a
  // file-size limit.
}

}  // namespace zorvik
