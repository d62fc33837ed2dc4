// Runs the built veldmoor-cli as a child process inside a given folder, with no shell in
// between, and collects its exit status and what it printed.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_directory.h"

struct cli_result {
  int status;  // exit status, or 128 + signal number when the child was killed
  std::string out;
  std::string err;
};

inline std::string cli_file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline int cli_wait_status(pid_t child) {
  int raw = 0;
  while (waitpid(child, &raw, 0) < 0) {
  }
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  return 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
}

// argv for execv: the program, then the arguments.
inline std::vector<char*> cli_argv(const std::string& program, std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// A runner started in the background; its standard output and error go to files.
struct cli_running {
  pid_t child;
  std::string out_path;
  std::string err_path;
};

// Starts the runner in folder, standard output and error into out_path and err_path.
inline cli_running cli_start(const std::filesystem::path& folder, std::vector<std::string> args,
                             const std::string& out_path, const std::string& err_path) {
  const std::string program = VELDMOOR_CLI_PATH;
  std::vector<char*> argv = cli_argv(program, args);
  pid_t child = fork();
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return {child, out_path, err_path};
}

// Waits for a started runner to end.
inline cli_result cli_finish(const cli_running& running) {
  cli_result result;
  result.status = running.child < 0 ? -1 : cli_wait_status(running.child);
  result.out = cli_file_text(running.out_path);
  result.err = cli_file_text(running.err_path);
  return result;
}

// Standard output and error go to files (never a terminal, as in a pipe or a CI log).
inline cli_result cli_run(const std::filesystem::path& folder, std::vector<std::string> args) {
  temp_directory capture;
  return cli_finish(cli_start(folder, std::move(args), (capture.path / "out").string(),
                              (capture.path / "err").string()));
}

// Standard output and error both on a new pseudo-terminal; `out` gets everything it showed.
inline cli_result cli_run_on_terminal(const std::filesystem::path& folder,
                                      std::vector<std::string> args) {
  const std::string program = VELDMOOR_CLI_PATH;
  std::vector<char*> argv = cli_argv(program, args);
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  cli_result result = {-1, "", ""};
  if (child < 0) return result;
  char chunk[4096];
  for (;;) {
    ssize_t got = read(master, chunk, sizeof chunk);
    if (got > 0) {
      result.out.append(chunk, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child has closed the terminal
    }
  }
  close(master);
  result.status = cli_wait_status(child);
  return result;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> cli_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
