#include <windows.h>

#include "support/program_runner_windows.h"

namespace zorvik::testing {

namespace {

std::wstring wide(const std::string& text) {
  std::wstring result(text.size() + 1, L'\0');
  int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, result.data(), static_cast<int>(result.size()));
  result.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  return result;
}

std::string drain(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(pipe);
  return text;
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;  // inherited by the program
};

Pipe makePipe() {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  Pipe pipe;
  if (!CreatePipe(&pipe.read, &pipe.write, &inherited, 0)) return {};
  SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

// Runs commandLine with the given standard handles; the caller's copies of
// them are closed once the program has them.
bool start(const std::string& commandLine, const std::string& workingDirectory, HANDLE output, HANDLE error,
           PROCESS_INFORMATION& process, bool withInput = true) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE input = withInput ? CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                         OPEN_EXISTING, 0, nullptr)
                           : nullptr;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  std::wstring line = wide(commandLine);
  std::wstring directory = wide(workingDirectory);
  bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, directory.c_str(), &startup,
                                &process) != 0;
  if (input != nullptr) CloseHandle(input);
  return started;
}

void waitFor(PROCESS_INFORMATION& process, Finished& finished) {
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  finished.exited = GetExitCodeProcess(process.hProcess, &status) != 0;
  finished.status = static_cast<int>(status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

std::string quotedWhereBlank(const std::string& argument) {
  return argument.find(' ') == std::string::npos && !argument.empty() ? argument : "\"" + argument + "\"";
}

}  // namespace

std::string programPath() {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + wide(ZORVIK_BINARY);
  std::string narrow(path.size() * 2 + 1, '\0');
  int size = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, narrow.data(), static_cast<int>(narrow.size()),
                                 nullptr, nullptr);
  narrow.resize(size > 0 ? static_cast<std::size_t>(size - 1) : 0);
  return narrow;
}

Finished runCommandLine(const std::string& commandLine, const std::string& workingDirectory, Streams streams) {
  Pipe out = makePipe();
  Pipe err = makePipe();
  if (streams == Streams::unread) {
    CloseHandle(out.read);
    CloseHandle(err.read);
  }
  PROCESS_INFORMATION process{};
  bool started = start(commandLine, workingDirectory, out.write,
                       streams == Streams::together ? out.write : err.write, process);
  CloseHandle(out.write);
  CloseHandle(err.write);
  Finished finished;
  if (streams != Streams::unread) {
    finished.out = drain(out.read);  // the outputs are a few lines: one pipe cannot fill while the other is read
    finished.err = drain(err.read);
  }
  if (started) waitFor(process, finished);
  return finished;
}

Finished runCommandLineOnConsole(const std::string& commandLine, const std::string& workingDirectory, void* console) {
  Pipe err = makePipe();
  PROCESS_INFORMATION process{};
  bool started = start(commandLine, workingDirectory, console, err.write, process);
  CloseHandle(err.write);
  Finished finished;
  finished.err = drain(err.read);
  if (started) waitFor(process, finished);
  return finished;
}

Finished runCommandLineWithoutStreams(const std::string& commandLine, const std::string& workingDirectory) {
  PROCESS_INFORMATION process{};
  Finished finished;
  if (start(commandLine, workingDirectory, nullptr, nullptr, process, false)) waitFor(process, finished);
  return finished;
}

Finished runProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                    Streams streams) {
  std::string commandLine = "\"" + programPath() + "\"";
  for (const std::string& argument : arguments) commandLine += " " + quotedWhereBlank(argument);
  return runCommandLine(commandLine, workingDirectory, streams);
}

}  // namespace zorvik::testing
