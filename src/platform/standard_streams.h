#pragma once

namespace zorvik {

// For the tools, before they open anything: a closed standard stream gets
// the null device in its place, so that no file a tool opens can take its
// number and receive the tool's text. True when standard output was closed,
// which the tool must then report instead of losing its output. Each
// platform has its own (posix_standard_streams.cc,
// windows_standard_streams.cc).
bool fillClosedStandardStreams();

}  // namespace zorvik
