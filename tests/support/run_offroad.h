#pragma once
// Runs the game's executable as a player's shell would, for the tests that
// check it from the outside.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

struct ProcessResult {
  int exitCode = -1;
  std::string out, err;
};

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs offroad in `folder` (its working folder, which also takes the captured
// output) with `arguments`, each already quoted as needed. `environment`
// goes in front of the command, e.g. "env -u DISPLAY".
inline ProcessResult runOffroad(const std::filesystem::path& folder, const std::string& arguments,
                                const std::string& environment = "") {
  const auto out = folder / "offroad.out";
  const auto err = folder / "offroad.err";
  const std::string command = "cd '" + folder.string() + "' && " + environment + " '" +
                              OFFROAD_BINARY + "' " + arguments + " > '" + out.string() + "' 2> '" +
                              err.string() + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

}  // namespace test_support
