// The desktop under hostile use, through its real dialogs under Qt's offscreen platform: a
// refused world file, a refused script, a world "file" that is a folder, and a save into a
// read-only folder. Each shows its message box (the folder is entered by the dialog instead,
// so there is nothing to refuse) and leaves the running world and the files on disk as they
// were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "file_contents.h"
#include "fuzz/world_load_check.h"
#include "mounted_tmpfs.h"
#include "shell/menu_table.h"
#include "shell/qt/qt_platform.h"
#include "shell/shell_start.h"
#include "shell/shell_state.h"
#include "shell/window_procedure.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

// Runs `act` on the modal window that is up `delay` milliseconds from now.
void when_modal(int delay, std::function<void(QWidget*)> act) {
  QTimer::singleShot(delay, [act]() {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr) << "no dialog came up";
    act(modal);
  });
}

// What the message box showed.
struct box_seen {
  std::string title;
  std::string text;
  std::string detail;
  bool world_as_before = false;
};

struct QtHostileUse : ::testing::Test {
  shell_state shell;

  void SetUp() override {
    std::uint32_t seed = 42;
    ASSERT_EQ(shell_start(shell, &seed), 0);
    std::uint64_t target = qt_frames_painted() + 8;
    QElapsedTimer waited;
    waited.start();
    while (qt_frames_painted() < target && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  void TearDown() override {
    if (shell.world_block != nullptr) shell_world_release(shell);
    qt_platform_reset();
  }

  // Triggers the menu command; in its file dialog `choose` picks the file, and the message
  // box that follows is read, compared with the world as the dialog found it, and closed.
  box_seen command_with_box(std::uint32_t id, std::function<void(QFileDialog*)> choose) {
    box_seen seen;
    when_modal(100, [this, &seen, choose](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      // the world stands still while a file command is under way
      auto before = std::make_shared<world_baseline>(world_baseline_take(shell.sim));
      when_modal(300, [this, &seen, before](QWidget* box_widget) {
        auto* box = qobject_cast<QMessageBox*>(box_widget);
        ASSERT_NE(box, nullptr) << "no message box but a " << box_widget->metaObject()->className()
                                << " titled " << box_widget->windowTitle().toStdString();
        seen.title = box->windowTitle().toStdString();
        seen.text = box->text().toStdString();
        seen.detail = box->informativeText().toStdString();
        seen.world_as_before = world_matches_baseline(shell.sim, *before);
        box->accept();
      });
      choose(dialog);
    });
    QAction* action = qt_menu_action(id);
    EXPECT_NE(action, nullptr);
    if (action != nullptr) action->trigger();
    // the timers of a box that never came up still fire, and say so
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return seen;
  }
};

// Types the path into the dialog's name field and accepts it, as a user would.
std::function<void(QFileDialog*)> typed(const fs::path& path) {
  return [path](QFileDialog* dialog) {
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path.string()));
    static_cast<QDialog*>(dialog)->accept();
  };
}

TEST_F(QtHostileUse, ARefusedWorldFileChangesNeitherTheWorldNorTheFile) {
  temp_directory folder;
  const fs::path bad = folder.path / "bad.vld";
  const std::string bytes = "sim{sig=22084;ver=0;};lnd{tim=5;dat=9,9;gen=1,2;};bng{loc=99999;};";
  std::ofstream(bad, std::ios::binary) << bytes;
  const box_seen box = command_with_box(menu_open, typed(bad));
  EXPECT_EQ(box.title, "Veldmoor File Error");
  EXPECT_EQ(box.text, "File processing failed");
  EXPECT_NE(box.detail.find("bad.vld"), std::string::npos) << box.detail;
  EXPECT_TRUE(box.world_as_before) << "a refused file left something of itself in the world";
  EXPECT_EQ(file_text(bad), bytes);
  EXPECT_FALSE(qt_menu_action(menu_save)->isEnabled()) << "no file to save to";
}

TEST_F(QtHostileUse, ARefusedScriptLoadsNothingAndChangesNothing) {
  temp_directory folder;
  const fs::path bad = folder.path / "bad.txt";
  const std::string bytes = "function ( being ) { a = 1 ; } .";
  std::ofstream(bad, std::ios::binary) << bytes;
  const box_seen box = command_with_box(menu_open_script, typed(bad));
  EXPECT_EQ(box.title, "Veldmoor File Error");
  EXPECT_EQ(box.text, "File processing failed");
  EXPECT_NE(box.detail.find("bad.txt"), std::string::npos) << box.detail;
  EXPECT_TRUE(box.world_as_before);
  EXPECT_EQ(shell.sim.engine.loaded_script, nullptr);
  EXPECT_EQ(file_text(bad), bytes);
}

// A world "file" that is a folder: the dialog, asked for an existing file, enters the folder
// instead of handing it back, so Open never reads it; cancelled there, nothing happens.
TEST_F(QtHostileUse, AWorldFileThatIsAFolderIsEnteredNeverOpened) {
  temp_directory folder;
  const fs::path inside = folder.path / "world.vld";
  fs::create_directory(inside);
  bool still_open = false;
  std::string shown;
  std::shared_ptr<world_baseline> before;
  bool world_as_before = false;
  when_modal(100, [&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    before = std::make_shared<world_baseline>(world_baseline_take(shell.sim));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(inside.string()));
    static_cast<QDialog*>(dialog)->accept();
    when_modal(200, [&](QWidget* again) {
      auto* dialog_again = qobject_cast<QFileDialog*>(again);
      still_open = dialog_again != nullptr;
      if (dialog_again != nullptr) shown = dialog_again->directory().absolutePath().toStdString();
      world_as_before = world_matches_baseline(shell.sim, *before);
      static_cast<QDialog*>(again)->reject();
    });
  });
  qt_menu_action(menu_open)->trigger();
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(still_open) << "the dialog closed on a folder";
  EXPECT_EQ(shown, inside.string());
  EXPECT_TRUE(world_as_before);
  EXPECT_TRUE(fs::is_directory(inside));
  EXPECT_TRUE(folder_names(inside).empty());
  EXPECT_FALSE(qt_menu_action(menu_save)->isEnabled());
}

TEST_F(QtHostileUse, SavingIntoAReadOnlyFolderShowsWhyAndWritesNothing) {
  mounted_tmpfs disk;
  if (!disk.refused.empty()) GTEST_SKIP() << disk.refused;
  std::ofstream(disk.path / "old.vld", std::ios::binary) << "old world";
  ASSERT_TRUE(disk.make_read_only());
  const box_seen box = command_with_box(menu_save_as, typed(disk.path / "new"));
  EXPECT_EQ(box.title, "Veldmoor File Error");
  EXPECT_EQ(box.text, "Invalid file handle");
  EXPECT_NE(box.detail.find("new.vld"), std::string::npos) << box.detail;
  EXPECT_NE(box.detail.find("Read-only file system"), std::string::npos) << box.detail;
  EXPECT_TRUE(box.world_as_before);
  EXPECT_EQ(folder_names(disk.path), std::vector<std::string>{"old.vld"});
  EXPECT_EQ(file_text(disk.path / "old.vld"), "old world");
}

}  // namespace
