#pragma once
// Starting desktop tools (xdg-open, systemd-run, systemctl) with an argument
// vector: never a shell, so no text of ours is ever parsed as a command.
// Injectable, so tests check the argv without launching anything.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

// Asked later, never blocking: nothing while the tool runs, then its exit
// status (-1 when it was killed or could not be started). Ask until it answers.
using ExitPoll = std::function<std::optional<int>()>;

struct ProcessLauncher {
  // Runs argv[0] (looked up on PATH) with the rest as its arguments and waits;
  // answers its exit status, or -1 when it could not be started.
  std::function<int(const std::vector<std::string>& argv)> run;
  // Starts it without waiting; answers whether it started.
  std::function<bool(const std::vector<std::string>& argv)> spawn;
  // Starts it without waiting and answers how to learn later how it ended;
  // empty when it could not be started. Optional: a launcher without it is
  // used through `spawn`.
  std::function<ExitPoll(const std::vector<std::string>& argv)> watch;

  // The real one: fork and exec, standard streams on /dev/null.
  static ProcessLauncher system();
};

// The full path of an executable `tool` on PATH, if there is one.
std::optional<std::filesystem::path> findOnPath(std::string_view tool);

}  // namespace sr
