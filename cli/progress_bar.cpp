/*
 * Keeps a single bar state for the program and draws it on standard error after a carriage return,
 * so each drawing covers the last. Start resets the state and decides whether the bar shows;
 * advance and finish do nothing unless it does. A wipe clears only the line, so the bar stays
 * active and the next advance draws it at once, whatever the interval.
 */
#include "cli/progress_bar.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int bar_width = 40;
constexpr auto redraw_interval = std::chrono::milliseconds(100);

struct progress_state {
  bool shown = false;    // a bar is running on a terminal
  bool on_line = false;  // the bar's text is on the terminal's current line
  std::uint64_t total = 0;
  std::uint64_t done = 0;
  std::chrono::steady_clock::time_point last_draw;
};

progress_state bar;

void bar_draw() {
  std::uint64_t shown_done = bar.done < bar.total ? bar.done : bar.total;
  // Division rounds down, so the bar fills only when the run is complete: 719 of 1440 cycles give
  // 719 * 40 / 1440 = 19 marks and 49%.
  int filled = bar.total == 0 ? bar_width : static_cast<int>(shown_done * bar_width / bar.total);
  int percent = bar.total == 0 ? 100 : static_cast<int>(shown_done * 100 / bar.total);
  char line[bar_width + 1];
  for (int i = 0; i < bar_width; ++i) line[i] = i < filled ? '#' : '.';
  line[bar_width] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%%  cycle %llu of %llu", line, percent,
               static_cast<unsigned long long>(shown_done),
               static_cast<unsigned long long>(bar.total));
  std::fflush(stderr);
  bar.on_line = true;
  bar.last_draw = std::chrono::steady_clock::now();
}

}  // namespace

void progress_bar_start(std::uint64_t total, bool wanted) {
  bar = progress_state{};
  // A run of no cycles has nothing to show progress of.
  bar.shown = wanted && total != 0 && isatty(STDERR_FILENO) == 1;
  bar.total = total;
  if (bar.shown) bar_draw();
}

void progress_bar_advance(std::uint64_t done) {
  if (!bar.shown) return;
  bar.done = done;
  if (!bar.on_line || std::chrono::steady_clock::now() - bar.last_draw >= redraw_interval) {
    bar_draw();
  }
}

void progress_bar_finish() {
  if (!bar.shown) return;
  // The bar is drawn full whatever was last reported, so call this only when the run reached its
  // total.
  bar.done = bar.total;
  bar_draw();
  std::fputc('\n', stderr);
  bar = progress_state{};
}

void progress_bar_wipe() {
  if (!bar.on_line) return;
  std::fputs("\r\033[K", stderr);
  bar.on_line = false;
}
