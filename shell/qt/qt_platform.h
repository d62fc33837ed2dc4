// The Qt 6 Widgets side of shell/platform.h: what the program's entry and the Qt tests reach
// beyond the platform interface. Each of the four windows is a top-level widget of fixed size
// that draws its image (the control window below its menu bar) and hands its events to the
// shell's handlers.
#pragma once

#include <QImage>

#include "shell/platform.h"

class QAction;
class QWidget;

// Sets what the application must know before it is constructed (whole-factor scaling).
void qt_platform_prepare();

// The widget of a window handle.
QWidget* qt_window_widget(platform_window window);

// The image a window shows (Format_Mono or Format_Indexed8), as last loaded.
const QImage& qt_window_image(platform_window window);

// Where a window's content (its image) starts below the top of the widget: the menu bar's
// height for the control window, 0 for the others.
int qt_window_content_top(platform_window window);

// The menu bar's action of an item id, or none.
QAction* qt_menu_action(std::uint32_t id);

// Frames run since the start, from the paint events of any window.
std::uint64_t qt_frames_painted();

// Forgets the windows and actions (they are deleted); a test may then start again.
void qt_platform_reset();
