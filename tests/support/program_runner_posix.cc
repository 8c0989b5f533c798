#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/program_runner_posix.h"

namespace zorvik::testing {

namespace {

std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

}  // namespace

Finished runProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                    Streams streams) {
  return runProgram(arguments, workingDirectory, streams, {});
}

Finished runProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                    Streams streams, const std::function<void()>& prepare) {
  return runNamedProgram(ZORVIK_BINARY, arguments, workingDirectory, streams, prepare);
}

Finished runNamedProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory, Streams streams, const std::function<void()>& prepare) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  if (streams == Streams::unread) {
    ::close(out[0]);
    ::close(err[0]);
  }
  pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGPIPE, SIG_DFL);  // as a host's shell would leave it
    ::dup2(out[1], 1);
    ::dup2(streams == Streams::together ? out[1] : err[1], 2);
    if (streams != Streams::unread) {
      ::close(out[0]);
      ::close(err[0]);
    }
    if (::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
    if (prepare) prepare();
    std::vector<char*> argv;
    std::string path = program;
    argv.push_back(path.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Finished finished;
  if (streams != Streams::unread) {
    finished.out = drain(out[0]);  // the outputs are a few lines: one pipe cannot fill while the other is read
    finished.err = drain(err[0]);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  finished.signalled = WIFSIGNALED(status);
  finished.exited = WIFEXITED(status);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

}  // namespace zorvik::testing
