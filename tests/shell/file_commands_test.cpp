/*
 * Drives the File menu through the fake platform and compares what reaches the disk with the text
 * of the running world. A test queues the path a dialog will return, sends a menu command, and
 * then checks the file, the window title, the Save item, the message list and shell.current_path,
 * which is where a plain Save writes. Frames are run between steps to move the world on, so that a
 * stale file or a load that did nothing would show as a difference. Files live in a temporary
 * folder belonging to each test.
 */
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_contents.h"
#include "files/world_file.h"
#include "shell/file_commands.h"
#include "shell_fixture.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

void file_write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string saved_world_text(const simulation& sim) {
  text_output text = world_save_text(sim.w);
  // The text may hold any bytes and is taken by length, not up to a terminator. It is copied
  // before text_output_free gives the buffer back.
  std::string result(reinterpret_cast<const char*>(text.bytes), text.length);
  text_output_free(text);
  return result;
}

struct ShellFiles : shell_fixture {
  temp_directory folder;

  // The answer has to be queued before the command that opens the dialog, because the fake cancels
  // a dialog that finds the queue empty.
  void answer(const fs::path& path) {
    fake.answers.push_back({dialog_outcome::chosen, path.string()});
  }
  // Saves the running world under path with Save As.
  void save_as(const fs::path& path) {
    answer(path);
    command(menu_save_as);
  }
};

TEST(ShellFileNames, SaveNamesAreCompletedWithTheWorldExtension) {
  struct row {
    const char* chosen;
    const char* written;
  };
  // A name counts as complete when the fourth character from its end is a dot within the file
  // name: "world.txt" stays, while "a.b" gains the extension. In "/tmp/xy./ab" the dot is also
  // fourth from the end, but it belongs to the folder, so ".vld" is still added.
  for (const row& r :
       {row{"/tmp/world", "/tmp/world.vld"}, row{"/tmp/world.txt", "/tmp/world.txt"},
        row{"/tmp/ab", "/tmp/ab.vld"}, row{"/tmp/a.b", "/tmp/a.b.vld"},
        row{"/tmp/x.vld", "/tmp/x.vld"}, row{"/tmp/x.VLD", "/tmp/x.VLD"},
        row{"/tmp/xy./ab", "/tmp/xy./ab.vld"}, row{"abc", "abc.vld"}, row{".abc", ".abc"}}) {
    char path[path_capacity] = {};
    std::strcpy(path, r.chosen);
    EXPECT_EQ(vld_name_complete(path, sizeof path), 0) << r.chosen;
    EXPECT_STREQ(path, r.written);
    EXPECT_EQ(vld_name_complete(path, sizeof path), 0);
    EXPECT_STREQ(path, r.written) << "completing twice changes nothing";
  }
  // The path may hold 259 characters: 255 and the extension fit, 256 do not.
  for (std::size_t length : {255u, 256u}) {
    char path[path_capacity] = {};
    std::memset(path, 'p', length);
    // 255 characters and the four of ".vld" make 259. With 256 the sum is 260, so the call returns
    // -1 and leaves the name at its old length.
    EXPECT_EQ(vld_name_complete(path, sizeof path), length == 255 ? 0 : -1) << length;
    EXPECT_EQ(std::strlen(path), length == 255 ? 259u : 256u);
  }
}

TEST_F(ShellFiles, SaveAsWritesTheCompletedNameAndEnablesSave) {
  fs::path chosen = folder.path / "world";
  save_as(chosen);
  fs::path written = folder.path / "world.vld";
  ASSERT_TRUE(fs::exists(written));
  EXPECT_EQ(file_text(written), saved_world_text(shell.sim));
  EXPECT_EQ(title(), "world.vld : Meters");
  // The save target is the completed path, not the one chosen; otherwise a later Save would write
  // to a second file without the extension.
  EXPECT_STREQ(shell.current_path, written.c_str());
  EXPECT_TRUE(item(menu_save).enabled);
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_EQ(shell.dialog_busy, 0);
  ASSERT_EQ(fake.dialogs.size(), 1u);
  EXPECT_STREQ(fake.dialogs[0].title, "Veldmoor File Save...");
  EXPECT_STREQ(fake.dialogs[0].filter_description, "Veldmoor Files (*.vld)");
  EXPECT_STREQ(fake.dialogs[0].filter_pattern, "*.VLD");
  EXPECT_TRUE(fake.dialogs[0].confirm_replace);
  EXPECT_FALSE(fake.dialogs[0].file_must_exist);
  // The dialog is handed the completion function, so a name can be completed while the dialog is
  // still in charge of asking about replacement.
  EXPECT_NE(fake.dialogs[0].complete_name, nullptr);
}

TEST_F(ShellFiles, NewAfterSaveAsGreysSaveAgain) {
  save_as(folder.path / "world");
  ASSERT_TRUE(item(menu_save).enabled);
  command(menu_new);
  EXPECT_FALSE(item(menu_save).enabled);
  EXPECT_EQ(title(), "Veldmoor : Meters");
}

TEST_F(ShellFiles, SaveAsThatCannotWriteFailsAndLeavesSaveGrey) {
  // The parent folder does not exist, so the file cannot be created. The save must not become the
  // current one: the path stays empty, Save stays grey and the title is still that of the start.
  save_as(folder.path / "missing-folder" / "world");
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "Invalid file handle");
  EXPECT_EQ(fake.messages[0].caption, "Veldmoor File Error");
  EXPECT_EQ(fake.messages[0].icon, message_icon::none);
  EXPECT_NE(fake.messages[0].detail.find("missing-folder/world.vld"), std::string::npos);
  EXPECT_FALSE(item(menu_save).enabled);
  EXPECT_EQ(shell.current_path[0], '\0');
  EXPECT_EQ(title(), "Veldmoor");
}

TEST_F(ShellFiles, SaveAsOfANameTooLongForThePathIsRefused) {
  // The name has 257 characters, which fits a path of 259, but completing it would need 261.
  std::string name = "/" + std::string(256, 'n');
  fake.answers.push_back({dialog_outcome::chosen, name});
  command(menu_save_as);
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "Unable to save file");
  EXPECT_FALSE(item(menu_save).enabled);
  EXPECT_EQ(shell.current_path[0], '\0');
}

TEST_F(ShellFiles, AFailedSaveDialogSaysSoAndACancelledOneIsSilent) {
  fake.answers.push_back({dialog_outcome::failed, ""});
  command(menu_save_as);
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "Unable to save file");
  fake.messages.clear();
  // The message list was cleared above, so a message from any of these three cancelled dialogs
  // would be seen.
  command(menu_save_as);  // no answer: cancelled
  command(menu_open);
  command(menu_open_script);
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_FALSE(item(menu_save).enabled);
  EXPECT_EQ(title(), "Veldmoor");
  EXPECT_EQ(shell.dialog_busy, 0);
}

TEST_F(ShellFiles, SaveOverALongerFileLeavesExactlyTheNewText) {
  fs::path path = folder.path / "long.vld";
  // The old content is far longer than a start of the world's text, so a save that wrote over it
  // without shortening the file would leave a tail of x.
  file_write(path, std::string(200000, 'x'));
  save_as(path);
  EXPECT_EQ(file_text(path), saved_world_text(shell.sim));
  // One frame changes the world, so the second comparison cannot be met by the file that Save As
  // left behind.
  frame();
  command(menu_save);
  EXPECT_EQ(file_text(path), saved_world_text(shell.sim));
  EXPECT_TRUE(fake.messages.empty());
}

TEST_F(ShellFiles, OpeningAWorldRegrowsItNamesItAndMakesItTheSaveTarget) {
  fs::path path = folder.path / "kept.vld";
  save_as(path);
  std::string kept = file_text(path);
  // The world must have moved away from the saved text, as the ASSERT below confirms; only then
  // does equality after the load show that the file was read.
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_NE(saved_world_text(shell.sim), kept);
  // New drops the save target as well, so the path and the enabled Save item checked below must
  // come from Open.
  command(menu_new);
  answer(path);
  command(menu_open);
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_EQ(saved_world_text(shell.sim), kept);
  EXPECT_EQ(title(), "kept.vld : Meters");
  EXPECT_STREQ(shell.current_path, path.c_str());
  EXPECT_TRUE(item(menu_save).enabled);
  EXPECT_EQ(shell.refresh_flags, 255);
  EXPECT_STREQ(fake.dialogs.back().title, "Veldmoor File Open...");
  EXPECT_STREQ(fake.dialogs.back().filter_description, "All Files (*.*)");
  EXPECT_STREQ(fake.dialogs.back().filter_pattern, "*.*");
  EXPECT_TRUE(fake.dialogs.back().file_must_exist);
}

TEST_F(ShellFiles, ARefusedWorldFileIsNamedInTheTitleButNotSavedTo) {
  fs::path good = folder.path / "good.vld";
  save_as(good);
  fs::path bad = folder.path / "bad.vld";
  file_write(bad, "this is no world");
  // Taken before the refused load, to show that the running world survives it unchanged.
  std::string before = saved_world_text(shell.sim);
  answer(bad);
  command(menu_open);
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "File processing failed");
  EXPECT_EQ(fake.messages[0].caption, "Veldmoor File Error");
  EXPECT_EQ(title(), "bad.vld : Meters");
  // The title already names the refused file while Save still points to the good one, so the bad
  // file is not overwritten by a later Save.
  EXPECT_STREQ(shell.current_path, good.c_str());
  EXPECT_EQ(saved_world_text(shell.sim), before);
}

TEST_F(ShellFiles, AnEmptyFileReachesTheLoaderAndIsRefused) {
  fs::path empty = folder.path / "empty.vld";
  file_write(empty, "");
  answer(empty);
  command(menu_open);
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "File processing failed");
  // The loader saw a length of 0 and said so; its words follow the file's name.
  EXPECT_EQ(fake.messages[0].detail, empty.string() + "\nNo file presented");
  EXPECT_FALSE(item(menu_save).enabled);
}

TEST_F(ShellFiles, AFileThatCannotBeOpenedOrReadIsReported) {
  answer(folder.path / "absent.vld");
  command(menu_open);
  answer(folder.path);  // a folder opens but cannot be read
  command(menu_open);
  ASSERT_EQ(fake.messages.size(), 2u);
  EXPECT_EQ(fake.messages[0].text, "Invalid file handle");
  EXPECT_NE(fake.messages[0].detail.find("absent.vld"), std::string::npos);
  EXPECT_EQ(fake.messages[1].text, "Unable to read from file");
  // Neither file got as far as the loader, so unlike a file refused for its contents, these do not
  // change the title.
  EXPECT_EQ(title(), "Veldmoor");
}

TEST_F(ShellFiles, SaveAfterOpeningAScriptStillWritesTheLastWorldFile) {
  fs::path world_path = folder.path / "world.vld";
  save_as(world_path);
  fs::path script = folder.path / "walk.txt";
  file_write(script, "/* a script */");
  answer(script);
  command(menu_open_script);
  EXPECT_STREQ(shell.current_path, world_path.c_str());
  EXPECT_EQ(title(), "world.vld : Meters");
  EXPECT_EQ(shell.refresh_flags, 255);
  // These frames make the world differ from the saved file, so the comparison after Save proves
  // that a new write took place.
  for (int i = 0; i < 5; ++i) frame();
  command(menu_save);
  EXPECT_EQ(file_text(world_path), saved_world_text(shell.sim));
  // Had the script become the save target, name completion would not have added to "walk.txt";
  // this guards against a world written under the script's name with the extension appended.
  EXPECT_FALSE(fs::exists(script.string() + ".vld"));
}

TEST_F(ShellFiles, SaveThatCannotWriteKeepsTheOldFileWhole) {
  fs::path path = folder.path / "world.vld";
  save_as(path);
  std::string old_text = file_text(path);
  for (int i = 0; i < 3; ++i) frame();
  // Without a difference between world and file, an unchanged file at the end would prove nothing.
  ASSERT_NE(saved_world_text(shell.sim), old_text);
  // A file-size limit below the world's text makes the write itself fail.
  struct rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit small = previous;
  // Only the soft limit is lowered. The hard limit keeps its value, so the process may raise the
  // soft one again afterwards.
  small.rlim_cur = 1024;
  // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal ignored,
  // the write returns an error that the shell can report.
  void (*previous_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  command(menu_save);
  // Limit and handler are put back before the next ASSERT, which would leave the function on
  // failure and let the small limit spoil later tests.
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previous_handler);
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "Unable to write to file");
  EXPECT_NE(fake.messages[0].detail.find("world.vld"), std::string::npos);
  EXPECT_EQ(file_text(path), old_text);
  std::size_t files = 0;
  // Each regular file adds 1, so the sum is 1 when the world file stands alone in the folder.
  for (const auto& entry : fs::directory_iterator(folder.path)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file is left beside the world";
}

TEST_F(ShellFiles, SaveThroughALinkReplacesTheFileItPointsToAndKeepsTheLink) {
  fs::path real = folder.path / "real.vld";
  file_write(real, "old");
  fs::path link = folder.path / "link.vld";
  // A save that put a new file in place under the chosen name would turn the link into a plain
  // file and leave real.vld with "old". Both Save As and the later Save are checked for this.
  fs::create_symlink(real, link);
  save_as(link);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(file_text(real), saved_world_text(shell.sim));
  frame();
  command(menu_save);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(file_text(real), saved_world_text(shell.sim));
  EXPECT_TRUE(fake.messages.empty());
}

TEST_F(ShellFiles, RepaintsDuringADialogComposeButDoNotAdvanceTheWorld) {
  frame();
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> during;
  std::uint8_t busy = 0;
  // This runs inside the dialog call. It only collects values, and the checks follow once the
  // command has returned.
  fake.during_dialog = [&]() {
    busy = shell.dialog_busy;
    before = world_state();
    // Dropping earlier loads makes the count below belong to the three frames painted under the
    // dialog.
    fake.loads.clear();
    for (int i = 0; i < 3; ++i) frame();
    during = world_state();
  };
  command(menu_open);  // cancelled
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(during, before);
  EXPECT_GE(fake.loads.size(), 3u);
  EXPECT_EQ(shell.dialog_busy, 0);
  // The callback refers to locals of this test while fake outlives them, so it is removed here.
  fake.during_dialog = nullptr;
  // With the dialog gone, a single frame must move the world again; this shows that the busy mark
  // was what held it.
  frame();
  EXPECT_NE(world_state(), before);
}

}  // namespace
