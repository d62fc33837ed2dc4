// The desktop program itself, started beside this test binary.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Runs the desktop with its output captured; the exit status, or -1 when it did not exit.
int desktop_run(const std::string& environment, std::string& output) {
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment +
                        " '" + (self.parent_path() / "veldmoor").string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 256> chunk;
  output.clear();
  while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) output += chunk.data();
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DesktopStart, WithoutADisplayItSaysSoAndExitsWithOne) {
  std::string output;
  EXPECT_EQ(desktop_run("", output), 1) << output;
  EXPECT_NE(output.find("no display"), std::string::npos) << output;
  EXPECT_NE(output.find("veldmoor-cli"), std::string::npos) << output;
}

}  // namespace
