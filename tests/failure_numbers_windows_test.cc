// Win32 errors reach the run's failure numbers through their errno values.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/failure_numbers.h"
#include "platform/windows_errors.h"
#include "platform/windows_system_calls.h"

namespace zorvik::testing {
namespace {

// Checks a translation in two steps: errnoForWindowsError turns a Win32 code into an errno value,
// and failure::numberForErrno turns that into the run's failure number. The second test hands the
// value from the first step to WindowsSystemCalls::describe, which must give the system's own
// words where no errno fits and the errno's text where one does.
TEST(WindowsFailureNumberTest, Win32ErrorsMapToTheRunsNumbers) {
  // Each pair is a Win32 code and its expected number. Many codes share a number:
  // ERROR_NOT_SUPPORTED and ERROR_ACCESS_DENIED both give 75.
  const std::vector<std::pair<DWORD, int>> table = {
      {ERROR_FILE_NOT_FOUND, 76},      {ERROR_PATH_NOT_FOUND, 76},     {ERROR_INVALID_DRIVE, 76},
      {ERROR_DIRECTORY, 76},           {ERROR_ACCESS_DENIED, 75},      {ERROR_WRITE_PROTECT, 75},
      {ERROR_SHARING_VIOLATION, 70},   {ERROR_LOCK_VIOLATION, 70},     {ERROR_DISK_FULL, 61},
      {ERROR_HANDLE_DISK_FULL, 61},    {ERROR_FILE_TOO_LARGE, 61},     {1295 /* quota exceeded */, 61},
      {ERROR_INVALID_NAME, 64},        {ERROR_BAD_PATHNAME, 64},       {ERROR_FILENAME_EXCED_RANGE, 64},
      {ERROR_TOO_MANY_OPEN_FILES, 67}, {ERROR_CRC, 57},                {ERROR_READ_FAULT, 57},
      {ERROR_WRITE_FAULT, 57},         {ERROR_GEN_FAILURE, 57},        {ERROR_NOT_READY, 57},
      {ERROR_IO_DEVICE, 57},           {ERROR_NETNAME_DELETED, 57},    {ERROR_INVALID_HANDLE, 75},
      {ERROR_NOT_SUPPORTED, 75},       {ERROR_INVALID_PARAMETER, 75},  {ERROR_NOT_ENOUGH_MEMORY, 75},
      {ERROR_ALREADY_EXISTS, 75},      {ERROR_CANT_ACCESS_FILE, 75},
  };
  for (const auto& [code, number] : table) {
    EXPECT_EQ(failure::numberForErrno(errnoForWindowsError(code)), number) << "Win32 error " << code;
  }
}

TEST(WindowsFailureNumberTest, ErrorWithoutAnErrnoIsDescribedInTheSystemsWords) {
  WindowsSystemCalls system;
  int error = errnoForWindowsError(ERROR_NOT_SUPPORTED);
  wchar_t* words = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 ERROR_NOT_SUPPORTED, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  // FormatMessageW sets no text when it fails, and a wstring cannot be built from null.
  ASSERT_NE(words, nullptr);
  std::wstring expected = words;
  // The system allocated this buffer, so it goes back through LocalFree, after the copy is made.
  LocalFree(words);
  while (!expected.empty() && (expected.back() == L'\n' || expected.back() == L'\r')) expected.pop_back();

  std::string described = system.describe(error);

  // Each char widens to one wchar_t, which suits ASCII text.
  EXPECT_EQ(std::wstring(described.begin(), described.end()), expected);
  EXPECT_EQ(system.describe(errnoForWindowsError(ERROR_PATH_NOT_FOUND)), "No such file or directory");
}

}  // namespace
}  // namespace zorvik::testing
