#pragma once

namespace zorvik::failure {

// Numbers shown after " Error nr. ". The hosts know them from the run log of
// earlier versions, so they never change.
inline constexpr int kTextTooLong = 5;
inline constexpr int kOutOfMemory = 14;
// A fault of the program itself, such as an index out of its table.
inline constexpr int kInternalError = 51;
inline constexpr int kPlanetFileMissing = 53;
inline constexpr int kDeviceError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kPlanetFileShort = 62;
inline constexpr int kBadPosition = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kDirectoryFull = 67;
inline constexpr int kFileLocked = 70;
inline constexpr int kAccessDenied = 75;
inline constexpr int kPathNotFound = 76;

// The run's number for an operating-system error code.
int numberForErrno(int error);

}  // namespace zorvik::failure
