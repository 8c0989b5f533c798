#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/process_setup.h"

namespace zorvik {

void prepareProcess() {
  for (int stream = 0; stream <= 2; ++stream) {
    if (::fcntl(stream, F_GETFD) != -1) continue;
    // The lowest free descriptor is the closed stream's own.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened != stream) std::_Exit(0);  // no safe way on: do nothing at all
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Whole lines go out at once, so that when both streams end up in one file
  // the explanation on standard error follows the error line it explains.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

}  // namespace zorvik
