#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/standard_streams.h"

namespace zorvik {

bool fillClosedStandardStreams() {
  bool outputClosed = false;
  for (int stream = 0; stream <= 2; ++stream) {
    if (::fcntl(stream, F_GETFD) != -1) continue;
    if (stream == 1) outputClosed = true;
    // The lowest free descriptor is the closed stream's own.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened != stream) std::_Exit(1);  // no safe way on: do nothing at all
  }
  return outputClosed;
}

}  // namespace zorvik
