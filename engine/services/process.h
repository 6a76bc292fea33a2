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

struct ProcessLauncher {
  // Runs argv[0] (looked up on PATH) with the rest as its arguments and waits;
  // answers its exit status, or -1 when it could not be started.
  std::function<int(const std::vector<std::string>& argv)> run;
  // Starts it without waiting; answers whether it started.
  std::function<bool(const std::vector<std::string>& argv)> spawn;

  // The real one: fork and exec, standard streams on /dev/null.
  static ProcessLauncher system();
};

// The full path of an executable `tool` on PATH, if there is one.
std::optional<std::filesystem::path> findOnPath(std::string_view tool);

}  // namespace sr
