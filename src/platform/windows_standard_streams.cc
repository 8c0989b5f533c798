#include <cstdio>

#include "platform/standard_streams.h"

namespace zorvik {

// Files live in handles of their own here, which a closed stream cannot hand
// its number to; a process without standard output has no descriptor for it.
bool fillClosedStandardStreams() { return _fileno(stdout) < 0; }

}  // namespace zorvik
