// The real Qt windows and menu bar against the desktop's tables: titles, positions, content
// sizes, frames without a maximise button or sizing, every menu entry with its text, kind and
// start state, the image formats and their colours.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <vector>

#include "shell/desktop_table.h"
#include "shell/qt/qt_platform.h"
#include "shell/shell_start.h"
#include "shell/shell_state.h"
#include "world/world_cycle.h"

namespace {

// Starts the shell once per test and compares the windows and menu bar that Qt really built with
// the rows of the desktop's tables. The tests only read titles, sizes, flags, images and action
// states, so a single pass of the event loop is enough and no frames are counted. Window rows are
// matched through their view number, menu rows through their position in the bar.
struct QtTable : ::testing::Test {
  shell_state shell;
  void SetUp() override {
    std::uint32_t seed = 7;
    ASSERT_EQ(shell_start(shell, &seed), 0);
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    if (shell.world_block != nullptr) world_release(shell.sim);
    qt_platform_reset();
  }
};

TEST_F(QtTable, WindowsStandWhereTheTableSaysWithFixedFrames) {
  for (const window_row& r : window_rows) {
    QWidget* w = qt_window_widget(shell.windows[r.view]);
    // Zero or the height of what sits above the content; the table's heights are for the content
    // alone.
    int top = qt_window_content_top(shell.windows[r.view]);
    EXPECT_EQ(w->windowTitle().toStdString(), r.title);
    EXPECT_EQ(w->pos(), QPoint(r.left, r.top)) << r.title;
    EXPECT_EQ(w->width(), r.width) << r.title;
    EXPECT_EQ(w->height() - top, r.height) << r.title;
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << r.title;
    Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint) << r.title;
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint) << r.title;
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint) << r.title;
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << r.title;
    // No parent means that each window stands on its own and is not placed inside another.
    EXPECT_EQ(w->parentWidget(), nullptr) << r.title;
    EXPECT_TRUE(w->isVisible()) << r.title;
    const QImage& image = qt_window_image(shell.windows[r.view]);
    EXPECT_EQ(image.size(), QSize(r.width, r.height)) << r.title;
    if (r.depth == 1) {
      EXPECT_EQ(image.format(), QImage::Format_Mono) << r.title;
      // Entry 0 is black and entry 1 white, so a clear bit shows as black.
      EXPECT_EQ(image.colorTable(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    } else {
      EXPECT_EQ(image.format(), QImage::Format_Indexed8) << r.title;
      // Fatal, because the checks below index up to entry 255.
      ASSERT_EQ(image.colorTable().size(), 256) << r.title;
      EXPECT_EQ(image.colorTable()[253], qRgb(253, 254, 253));
      EXPECT_EQ(image.colorTable()[254], qRgb(153, 0, 0));
      EXPECT_EQ(image.colorTable()[255], qRgb(238, 0, 0));
    }
  }
}

TEST_F(QtTable, TheMenuBarHoldsEveryEntryInOrderWithItsStartState) {
  QMenuBar* bar = qt_window_widget(shell.windows[0])->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  // The bar's entries flattened: each popup's title action, then its menu's actions.
  std::vector<QAction*> flat;
  for (QAction* popup : bar->actions()) {
    // A popup with three entries adds four actions in a row, its title first, which is the order
    // the table's rows must have.
    flat.push_back(popup);
    ASSERT_NE(popup->menu(), nullptr);
    for (QAction* a : popup->menu()->actions()) flat.push_back(a);
  }
  // Must be fatal: the loop indexes the table by position in the bar, and a surplus action would
  // read past its end.
  ASSERT_EQ(flat.size(), std::size(menu_rows));
  for (std::size_t i = 0; i < flat.size(); ++i) {
    const menu_row& r = menu_rows[i];
    QAction* a = flat[i];
    // A separator has no text or state to compare, so only its being one is checked.
    if (r.kind == S) {
      EXPECT_TRUE(a->isSeparator()) << i;
      continue;
    }
    EXPECT_FALSE(a->isSeparator()) << r.text;
    EXPECT_EQ(a->text().toStdString(), r.text);
    // A popup's title only has to open a menu; the lookup by id and the state checks are for the
    // commands inside it.
    if (r.kind == P) {
      EXPECT_NE(a->menu(), nullptr) << r.text;
      continue;
    }
    // The same object, not just an equal text: looking up the id must reach the very action that
    // stands in the bar.
    EXPECT_EQ(a, qt_menu_action(r.id)) << r.text;
    EXPECT_EQ(a->isEnabled(), r.enabled) << r.text;
    EXPECT_EQ(a->isCheckable(), r.kind == C) << r.text;
    // Holds for checkable entries too, so nothing starts out ticked.
    EXPECT_FALSE(a->isChecked()) << r.text;
  }
}

}  // namespace
