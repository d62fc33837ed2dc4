/*
 * Opens scripts through the menu and follows them into the engine. Each test writes a script into
 * a temporary folder, queues its path as the dialog's answer and sends the command; an accepted
 * script then acts on the beings as frames run, while a refused one leaves a message and no loaded
 * script. Run logs go to the same folder, where they can be counted.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/world_file.h"
#include "shell_fixture.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

void file_write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::size_t run_logs_in(const fs::path& folder) {
  std::size_t logs = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Searching backwards from position 0 can match only at the start of the name, so this is a
    // prefix test; each match adds 1.
    logs += entry.path().filename().string().rfind("as_run_", 0) == 0;
  }
  return logs;
}

struct ShellScripts : shell_fixture {
  temp_directory folder;

  void SetUp() override {
    shell_fixture::SetUp();
    // Set after the shell has started and before a script is opened, so that the log of the first
    // run lands where the test looks.
    shell.log_file.folder = folder.path.string();  // in place of the current folder
  }

  void open_script(const std::string& name, const std::string& text) {
    fs::path path = folder.path / name;
    file_write(path, text);
    fake.answers.push_back({dialog_outcome::chosen, path.string()});
    command(menu_open_script);
  }
};

TEST_F(ShellScripts, AScriptDrivesTheBeingsAndTracesItsFirstRunIntoARunLog) {
  // Every awake being faces due east and stands still.
  open_script("east.txt", "function ( being ) { facing = 0 ; speed = 0 ; }");
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_NE(shell.sim.engine.loaded_script, nullptr);
  EXPECT_EQ(title(), "Veldmoor");
  EXPECT_EQ(shell.current_path[0], '\0');
  EXPECT_EQ(shell.refresh_flags, 255);
  for (int i = 0; i < 3; ++i) frame();
  // Three frames ran but one log exists, since only the first run is traced.
  EXPECT_EQ(run_logs_in(folder.path), 1u);
  // One being at rest and facing east is enough, because the script leaves sleeping beings alone.
  bool some_awake_east = false;
  for (std::uint32_t i = 0; i < shell.sim.w.number_beings; ++i) {
    const being& b = shell.sim.w.beings[i];
    if (b.speed == 0 && b.facing == 0) some_awake_east = true;
  }
  EXPECT_TRUE(some_awake_east);
}

TEST_F(ShellScripts, AScriptThatDoesNotCompileIsRefusedWithTheCompilersWords) {
  // The @ is not part of the script syntax. The detail text is the file's path, a line break and
  // then the compiler's message.
  open_script("broken.txt", "function ( being ) { facing = 3 @ 4 ; }");
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "File processing failed");
  EXPECT_EQ(fake.messages[0].detail, (folder.path / "broken.txt").string() + "\nUnknown syntax");
  EXPECT_EQ(shell.sim.engine.loaded_script, nullptr);
  EXPECT_EQ(title(), "Veldmoor");
  EXPECT_GT(shell.sim.w.report.errors.error_count, 0);
}

}  // namespace
