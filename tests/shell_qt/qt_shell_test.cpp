// The desktop's real windows under Qt's offscreen platform: frames run from paint events,
// menu commands arrive through their actions, and each window shows its view buffer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "beings/being.h"
#include "land/landscape.h"
#include "shell/menu_table.h"
#include "shell/qt/qt_platform.h"
#include "shell/shell_start.h"
#include "shell/shell_state.h"
#include "shell/window_procedure.h"
#include "temp_directory.h"
#include "world/simulation.h"
#include "world/world_block.h"
#include "world/world_cycle.h"

namespace {

namespace fs = std::filesystem;

// Starts a whole shell from a fixed seed for each test and drives it as a user would, through menu
// actions, keys, mouse events and dialogs. Everything runs on one thread, so nothing moves unless
// a test pumps the event loop, which frames() does until enough paints are counted. Tests that
// open a dialog arm a timer first, because the triggering call comes back only when the dialog is
// closed and the timer's callback must work it from inside. Results are read from the shell's
// state, the widgets and the view buffers. The world is released before the platform is reset.
struct QtShell : ::testing::Test {
  shell_state shell;

  void SetUp() override {
    std::uint32_t seed = 42;
    ASSERT_EQ(shell_start(shell, &seed), 0);
    frames(8);
  }
  void TearDown() override {
    // The block is already null when a test has closed the control window, and releasing it again
    // must be avoided.
    if (shell.world_block != nullptr) shell_world_release(shell);
    qt_platform_reset();
  }

  // Lets the event loop run until `count` more frames have been painted.
  void frames(std::uint64_t count) {
    // The target is relative to the frames painted so far, so calls can follow one another. The
    // ten second limit turns a stalled paint loop into a failure instead of a hang.
    std::uint64_t target = qt_frames_painted() + count;
    QElapsedTimer waited;
    waited.start();
    while (qt_frames_painted() < target && waited.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // A fatal assertion leaves only this helper: the failure is recorded, but the calling test
    // carries on with its next line.
    ASSERT_GE(qt_frames_painted(), target) << "frames stopped coming";
  }

  void trigger(std::uint32_t id) {
    // For a file command the dialog runs before this helper returns, so any on_modal timer has to
    // be armed before the call.
    QAction* action = qt_menu_action(id);
    ASSERT_NE(action, nullptr) << id;
    action->trigger();
    QCoreApplication::processEvents();  // the command is queued behind the menu's event
  }

  QWidget* widget(std::uint32_t view) const { return qt_window_widget(shell.windows[view]); }
  // Looked up afresh on each call, so it follows the selection if that changes.
  being& selected() { return shell.sim.w.beings[shell.sim.w.selected_being]; }

  // What a view's buffer must look like on screen: black ink on white for the 1-bit views,
  // the shell's colours for the 8-bit ones, top row first.
  QImage expected_image(std::uint32_t view) const {
    std::uint32_t colours[256];
    shell_colour_table(colours);
    // View 0 is the short window of 50 rows; the other three are 256 square.
    int rows = view == 0 ? 50 : 256;
    QImage expected(256, rows, QImage::Format_RGB32);
    const std::uint8_t* buffer = view_buffer_at(shell.sim, static_cast<view_number>(view));
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < 256; ++x) {
        QRgb colour;
        if (view < 2) {
          // One-bit rows are 32 bytes wide with the leftmost pixel in the highest bit. Pixel x =
          // 10, y = 1 is in byte 32 + 1 = 33, shifted down by 7 - 2 = 5. A set bit is white, a
          // clear one black.
          bool set = (buffer[32 * y + x / 8] >> (7 - x % 8)) & 1;
          colour = set ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        } else {
          // One byte per pixel, used as an index into the 256 colours: x = 3, y = 2 reads byte
          // 515.
          colour = colours[buffer[256 * y + x]];
        }
        expected.setPixel(x, y, colour);
      }
    }
    return expected;
  }

  // The window's content as the screen shows it.
  QImage grabbed_image(std::uint32_t view) const {
    QWidget* w = widget(view);
    // The grab starts below the menu bar, so that row 0 of the shot is row 0 of the buffer.
    int top = qt_window_content_top(shell.windows[view]);
    QImage shot = w->grab(QRect(0, top, 256, view == 0 ? 50 : 256)).toImage();
    // Images of different formats never compare equal, so the shot is brought to the format
    // expected_image uses.
    return shot.convertToFormat(QImage::Format_RGB32);
  }
};

TEST_F(QtShell, WindowsHaveTheirTitlesFixedSizesAndPositions) {
  struct row {
    std::uint32_t view;
    const char* title;
    int left, top, height;
  };
  for (const row& r : {row{0, "Veldmoor", 10, 10, 50}, row{1, "Brain", 10, 417, 256},
                       row{2, "Terrain", 286, 125, 256}, row{3, "Map", 10, 125, 256}}) {
    QWidget* w = widget(r.view);
    EXPECT_TRUE(w->isVisible()) << r.title;
    EXPECT_EQ(w->windowTitle().toStdString(), r.title);
    EXPECT_EQ(w->width(), 256) << r.title;
    // The widget's height includes any menu bar, so that part is taken off before comparing with
    // the content height.
    EXPECT_EQ(w->height() - qt_window_content_top(shell.windows[r.view]), r.height) << r.title;
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << r.title << " must not be resizable";
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint) << r.title;
    EXPECT_EQ(w->pos(), QPoint(r.left, r.top)) << r.title;
  }
  EXPECT_GT(qt_window_content_top(shell.windows[0]), 0) << "the menu bar sits above the meters";
  EXPECT_FALSE(qt_menu_action(menu_save)->isEnabled());
  EXPECT_FALSE(qt_menu_action(menu_close)->isEnabled());
  EXPECT_FALSE(qt_menu_action(menu_hide_meters)->isEnabled());
  EXPECT_TRUE(qt_menu_action(menu_pause)->isCheckable());
  EXPECT_FALSE(qt_menu_action(menu_pause)->isChecked());
}

TEST_F(QtShell, EachWindowShowsItsViewBufferThroughThePalette) {
  const QImage::Format formats[4] = {QImage::Format_Mono, QImage::Format_Mono,
                                     QImage::Format_Indexed8, QImage::Format_Indexed8};
  for (std::uint32_t view = 0; view < 4; ++view) {
    EXPECT_EQ(qt_window_image(shell.windows[view]).format(), formats[view]) << view;
    // The grab has to come before expected_image. Its paint may change the buffer, and an
    // expectation built earlier would then describe the frame before.
    QImage grabbed = grabbed_image(view);  // its paint runs a frame first
    EXPECT_EQ(grabbed, expected_image(view)) << "view " << view;
  }
}

TEST_F(QtShell, FramesAdvanceTheWorldUntilPauseStopsIt) {
  std::uint16_t time = shell.sim.w.land->time;
  frames(12);
  EXPECT_NE(shell.sim.w.land->time, time);
  trigger(menu_pause);
  EXPECT_TRUE(qt_menu_action(menu_pause)->isChecked());
  EXPECT_EQ(shell.paused, 1);
  // A few frames pass before the paused time is read, so the comparison starts from a settled
  // pause and not from the moment of the command.
  frames(4);
  time = shell.sim.w.land->time;
  frames(12);
  EXPECT_EQ(shell.sim.w.land->time, time);
  trigger(menu_pause);
  EXPECT_FALSE(qt_menu_action(menu_pause)->isChecked());
  frames(12);
  EXPECT_NE(shell.sim.w.land->time, time);
}

TEST_F(QtShell, HideMapHidesTheWindowAndTheCloseBoxDoesTheSame) {
  trigger(menu_hide_map);
  EXPECT_FALSE(widget(3)->isVisible());
  EXPECT_EQ(qt_menu_action(menu_hide_map)->text().toStdString(), "Show Map");
  trigger(menu_hide_map);
  EXPECT_TRUE(widget(3)->isVisible());
  EXPECT_EQ(qt_menu_action(menu_hide_map)->text().toStdString(), "Hide Map");
  // Closing this window only hides it, and its menu entry turns to Show just as if the command had
  // been used. Only the control window's close ends the world.
  widget(2)->close();  // the close box
  EXPECT_FALSE(widget(2)->isVisible());
  EXPECT_TRUE(widget(0)->isVisible());
  EXPECT_EQ(qt_menu_action(menu_hide_terrain)->text().toStdString(), "Show Terrain");
  frames(4);
  // One bit per view: 11 is 1 + 2 + 8, views 0, 1 and 3, with the 4 of the closed Terrain missing.
  EXPECT_EQ(shell.visible_views, 11);
}

TEST_F(QtShell, KeysAndTheHeldButtonSteerTheSelectedBeing) {
  // Paused, the world does not turn the being itself, so every change of facing below comes from
  // the input.
  trigger(menu_pause);
  std::uint8_t facing = selected().facing;
  QTest::keyClick(widget(2), Qt::Key_Right);
  // Facing is a byte that wraps; without the cast, 255 + 1 would be compared as 256 instead of 0.
  EXPECT_EQ(selected().facing, static_cast<std::uint8_t>(facing + 1));
  QTest::keyPress(widget(2), Qt::Key_Control);
  QTest::keyClick(widget(2), Qt::Key_Left, Qt::ControlModifier);
  QTest::keyRelease(widget(2), Qt::Key_Control);
  EXPECT_EQ(selected().facing, facing);

  // Held in the Terrain's right triangle, the button turns the being once a frame.
  QTest::mousePress(widget(2), Qt::LeftButton, Qt::NoModifier, QPoint(200, 128));
  EXPECT_EQ(shell.pressed_window, 3);
  frames(6);
  QTest::mouseRelease(widget(2), Qt::LeftButton, Qt::NoModifier, QPoint(200, 128));
  // The difference is taken modulo 256, so a wrap does no harm: from 254 round to 4 is still 6
  // steps. Five is enough for six frames, which leaves one frame of slack.
  std::uint8_t turned = static_cast<std::uint8_t>(selected().facing - facing);
  EXPECT_GE(turned, 5);
  // Frames go on after the release, and the facing must not move with them.
  frames(4);
  EXPECT_EQ(static_cast<std::uint8_t>(selected().facing - facing), turned);
}

// With the button held the window keeps the pointer; a drag past its left edge reaches the
// shell as a negative position and places the being at that edge.
TEST_F(QtShell, AControlDragPastTheMapsLeftEdgeHoldsTheBeingThere) {
  trigger(menu_pause);
  QTest::keyPress(widget(3), Qt::Key_Control);
  QTest::mousePress(widget(3), Qt::LeftButton, Qt::ControlModifier, QPoint(128, 128));
  QTest::mouseMove(widget(3), QPoint(-8, 5));
  // The button stays down while these frames run, so the shell has time to act on the dragged
  // position before the release.
  frames(4);
  QTest::mouseRelease(widget(3), Qt::LeftButton, Qt::ControlModifier, QPoint(-8, 5));
  QTest::keyRelease(widget(3), Qt::Key_Control);
  // The position -8 is held at 0 and not scaled to -512. Down the map one pixel is 64 units, so
  // row 5 gives 320.
  EXPECT_EQ(selected().location_x, 0);
  EXPECT_EQ(selected().location_y, 5 * 64);
}

TEST_F(QtShell, TheOpenDialogKeepsFramesComingWhileTheWorldStaysStill) {
  std::uint16_t time_before = 0;
  std::uint64_t frames_before = 0;
  std::uint16_t time_during = 0;
  std::uint64_t frames_during = 0;
  QString dialog_title;
  // Fires inside the open dialog's event loop. The locals captured by reference stay alive because
  // trigger below does not return until the dialog is gone.
  QTimer::singleShot(200, [&]() {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    dialog_title = modal->windowTitle();
    time_before = shell.sim.w.land->time;
    frames_before = qt_frames_painted();
    QElapsedTimer waited;
    waited.start();
    // Pumps by hand with the dialog still up. If frames stop, the loop gives up after five seconds
    // and the frame count checked below falls short.
    while (qt_frames_painted() < frames_before + 8 && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    time_during = shell.sim.w.land->time;
    frames_during = qt_frames_painted();
    static_cast<QDialog*>(modal)->reject();
  });
  trigger(menu_open);
  EXPECT_EQ(dialog_title.toStdString(), "Veldmoor File Open...");
  EXPECT_GE(frames_during, frames_before + 8);
  EXPECT_EQ(time_during, time_before);
  EXPECT_EQ(shell.dialog_busy, 0);
  EXPECT_FALSE(qt_menu_action(menu_save)->isEnabled());
}

// Runs `act` on the modal window that is up `delay` milliseconds from now.
void on_modal(int delay, std::function<void(QWidget*)> act) {
  // The callback is copied into the timer, so it outlives this call, but whatever it captures by
  // reference must live until it fires. With no modal window up, the failure is recorded and the
  // callback is not run.
  QTimer::singleShot(delay, [act]() {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    act(modal);
  });
}

// Types the path into the dialog's name field and accepts it, as a user would.
void dialog_choose(QFileDialog* dialog, const fs::path& path) {
  // This is the object name of the line edit in Qt's own file dialog; a native dialog would have
  // no such child.
  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText(QString::fromStdString(path.string()));
  // QFileDialog makes accept protected, while QDialog has it public. The call is virtual, so the
  // file dialog's own handling still runs.
  static_cast<QDialog*>(dialog)->accept();
}

TEST_F(QtShell, ARefusedWorldFileIsShownInAMessageBoxNamingTheFile) {
  temp_directory folder;
  fs::path bad = folder.path / "bad.vld";
  std::ofstream(bad) << "no world at all";
  QString box_title, box_text, box_detail;
  on_modal(100, [&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog_choose(dialog, bad);
    // The message box cannot appear until this callback returns and the file dialog finishes, so a
    // second timer is armed to fire while the box is up.
    on_modal(300, [&](QWidget* box_widget) {
      auto* box = qobject_cast<QMessageBox*>(box_widget);
      ASSERT_NE(box, nullptr);
      box_title = box->windowTitle();
      box_text = box->text();
      box_detail = box->informativeText();
      box->accept();
    });
  });
  trigger(menu_open);
  EXPECT_EQ(box_title.toStdString(), "Veldmoor File Error");
  EXPECT_EQ(box_text.toStdString(), "File processing failed");
  EXPECT_NE(box_detail.toStdString().find("bad.vld"), std::string::npos);
  // The title takes the refused file's name even so, while Save stays disabled.
  EXPECT_EQ(widget(0)->windowTitle().toStdString(), "bad.vld : Meters");
  EXPECT_FALSE(qt_menu_action(menu_save)->isEnabled());
}

TEST_F(QtShell, SaveAsAsksBeforeReplacingTheCompletedName) {
  temp_directory folder;
  fs::path existing = folder.path / "world.vld";
  std::ofstream(existing) << "keep me";
  QString question;
  int dialogs = 0;
  on_modal(100, [&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    ++dialogs;
    // The name is typed without its extension. The question must be about world.vld, which shows
    // that the name is completed before the check for an existing file.
    dialog_choose(dialog, folder.path / "world");
    on_modal(300, [&](QWidget* box_widget) {
      auto* box = qobject_cast<QMessageBox*>(box_widget);
      ASSERT_NE(box, nullptr);
      question = box->text();
      box->button(QMessageBox::No)->click();
      // No brings the dialog back; this time it is cancelled.
      on_modal(100, [&](QWidget* again) {
        // Counts only if the window that came back is a file dialog, which makes the total 2.
        // Rejecting it lets the trigger below return.
        dialogs += qobject_cast<QFileDialog*>(again) != nullptr;
        static_cast<QDialog*>(again)->reject();
      });
    });
  });
  trigger(menu_save_as);
  EXPECT_NE(question.toStdString().find("world.vld already exists"), std::string::npos)
      << question.toStdString();
  EXPECT_EQ(dialogs, 2);
  std::ifstream kept(existing);
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "keep me");
  // A cancelled save leaves no trace: Save is still disabled and the title is the starting one.
  EXPECT_FALSE(qt_menu_action(menu_save)->isEnabled());
  EXPECT_EQ(widget(0)->windowTitle().toStdString(), "Veldmoor");
}

TEST_F(QtShell, SaveAsWritesTheCompletedNameAndEnablesSave) {
  temp_directory folder;
  on_modal(100, [&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Veldmoor File Save...");
    dialog_choose(dialog, folder.path / "ab");
  });
  trigger(menu_save_as);
  EXPECT_TRUE(fs::exists(folder.path / "ab.vld"));
  EXPECT_TRUE(qt_menu_action(menu_save)->isEnabled());
  EXPECT_EQ(widget(0)->windowTitle().toStdString(), "ab.vld : Meters");
}

TEST_F(QtShell, ClosingTheControlWindowReleasesTheWorld) {
  widget(0)->close();
  // With the block null, TearDown skips its own release.
  EXPECT_EQ(shell.world_block, nullptr);
  EXPECT_FALSE(widget(1)->isVisible());
}

}  // namespace

int main(int argc, char** argv) {
  // No display is needed, not even to list the tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qt_platform_prepare();
  // Qt picks its platform plugin when the application is constructed, so the variable has to be
  // set by then; a value from the caller is kept. The object lives until the tests are done, as
  // widgets cannot exist without it.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
