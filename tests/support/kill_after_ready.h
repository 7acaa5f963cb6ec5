#pragma once
// Crash tests: start a helper program, wait until it says it is ready, let it
// run a little longer, and kill it without warning.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

// Runs `args` (program first) with its standard output on a pipe, waits for
// the one byte the program writes once it is ready, waits `delay` more, then
// kills it with SIGKILL. Fails the test if it ended before it was ready or
// died of anything but the kill.
inline void runUntilReadyThenKill(std::vector<std::string> args, std::chrono::microseconds delay) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) ::close(out[0]);
  ASSERT_EQ(spawned, 0) << args[0];

  char ready = 0;
  ssize_t got;
  do {
    got = ::read(out[0], &ready, 1);
  } while (got < 0 && errno == EINTR);
  ::close(out[0]);
  if (got == 1) std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_EQ(got, 1) << args[0] << " ended before it was ready: "
                    << (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                          : "signal " + std::to_string(WTERMSIG(status)));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

}  // namespace test_support
