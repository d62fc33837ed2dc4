// Qt 6 Widgets implementation of the shell's platform. The only code beside main.cpp that
// includes Qt.
//   - a frame runs at the start of any window's paintEvent; the repaint request that ends it
//     is queued (a zero-time single shot), never an update() from inside paintEvent.
//   - the images are loaded from the view buffers without conversion: Format_Mono (most
//     significant bit leftmost, set bit white) and Format_Indexed8 with the shell's colours.
#include "shell/qt/qt_platform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "shell/window_procedure.h"

namespace {

// The zero point of platform_clock_ms, taken during static initialisation. A steady clock does not
// jump when the system time is changed.
const auto process_start = std::chrono::steady_clock::now();

shell_key key_of(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Control:
      return shell_key::control;
    case Qt::Key_Left:
      return shell_key::left;
    case Qt::Key_Up:
      return shell_key::up;
    case Qt::Key_Right:
      return shell_key::right;
    case Qt::Key_Down:
      return shell_key::down;
    default:
      return shell_key::other;
  }
}

// One top-level window of the shell. It turns Qt events into calls of the window procedure
// handlers and shows one image below an optional menu bar. The shell_state is borrowed and must
// outlive the window.
class view_window : public QWidget {
 public:
  view_window(shell_state& shell, const window_layout& layout)
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowCloseButtonHint),
        shell_(shell),
        image_format_(layout.bits_per_pixel == 1 ? QImage::Format_Mono : QImage::Format_Indexed8) {
    setWindowTitle(QString::fromUtf8(layout.title));
    // Without tracking, Qt reports moves only while a button is held, and the shell would not
    // learn of a hovering pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips clearing the background before a paint, which is sound only because paintEvent
    // covers the whole content area with the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    content_width_ = layout.content_width;
    content_height_ = layout.content_height;
    setFixedSize(content_width_, content_height_);
    move(layout.left, layout.top);
  }

  // A control window holds the menu bar above its image.
  void menu_bar_attach(QMenuBar* bar) {
    bar_ = bar;
    bar->setParent(this);
    // The bar's height moves everything below it: with a height of 22 and a content height of 256,
    // the window becomes 278 high and the image starts at y = 22. paintEvent and pointer_at both
    // rely on this offset.
    content_top_ = bar->sizeHint().height();
    bar->setGeometry(0, 0, content_width_, content_top_);
    setFixedSize(content_width_, content_top_ + content_height_);
  }

  // The image, blank until the first load: white for 1-bit views, entry 255 for 8-bit ones.
  void image_create(const QList<QRgb>& mono, const QList<QRgb>& indexed) {
    bool one_bit = image_format_ == QImage::Format_Mono;
    image_ = QImage(content_width_, content_height_, image_format_);
    image_.setColorTable(one_bit ? mono : indexed);
    image_.fill(one_bit ? 1 : 255);
  }

  void image_load(const std::uint8_t* buffer) {
    if (image_.isNull()) return;  // no colours yet: start-up has not reached its images
    // Source rows are packed, while QImage pads its own to 4 bytes, so rows are copied one by one.
    // At a width of 256 a 1-bit row takes 256 / 8 = 32 bytes and row 3 starts at byte 96; an 8-bit
    // row takes 256. A 1-bit width must be a multiple of 8.
    int row_bytes = image_.format() == QImage::Format_Mono ? content_width_ / 8 : content_width_;
    for (int y = 0; y < content_height_; ++y) {
      std::memcpy(image_.scanLine(y), buffer + static_cast<std::size_t>(y) * row_bytes, row_bytes);
    }
  }

  const QImage& image() const { return image_; }
  shell_state& shell() { return shell_; }
  int content_top() const { return content_top_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    ++frames_painted_total;
    // Runs before the painter opens, so an image that the frame loads into this window is already
    // the one drawn below.
    shell_repaint(shell_);
    QPainter painter(this);
    // Keeps pixel edges hard when the screen's scale factor enlarges the image.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(0, content_top_, content_width_, content_height_), image_);
  }
  void showEvent(QShowEvent*) override { shell_background_erased(shell_, this); }
  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // the shell decides: hide a view, or end the program
    shell_close_request(shell_, this);
  }
  void keyPressEvent(QKeyEvent* event) override {
    shell_key_down(shell_, this, key_of(event->key()));
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    // Auto-repeat sends release and press pairs while a key is held. Dropping the repeated
    // releases gives the shell one key up when the key really rises, while repeated presses still
    // arrive as key downs.
    if (!event->isAutoRepeat()) shell_key_up(shell_, key_of(event->key()));
  }
  void mouseMoveEvent(QMouseEvent* event) override { pointer_at(event); }
  void mousePressEvent(QMouseEvent* event) override {
    // The position goes first, so that the button handler, which receives no coordinates, acts on
    // the place of this click.
    pointer_at(event);
    if (event->button() == Qt::LeftButton) shell_button_down(shell_, this);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    pointer_at(event);
    if (event->button() == Qt::LeftButton) shell_button_up(shell_);
  }

 public:
  // Shared by all windows and not cleared by qt_platform_reset, so callers should compare
  // differences.
  static inline std::uint64_t frames_painted_total = 0;

 private:
  void pointer_at(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    // Makes y relative to the image: with a bar 22 high, a click at y = 30 becomes 8. During a
    // drag Qt keeps reporting outside the window, so either coordinate may be negative or past the
    // edge.
    shell_pointer_move(shell_, p.x(), p.y() - content_top_);
  }

  shell_state& shell_;
  QImage::Format image_format_;
  QImage image_;
  QMenuBar* bar_ = nullptr;
  int content_width_ = 0;
  int content_height_ = 0;
  int content_top_ = 0;
};

// The state behind the free platform functions, one set for the process. It owns the windows until
// qt_platform_reset; the actions belong to their menus and die with them.
struct qt_backend {
  std::vector<view_window*> windows;
  std::map<std::uint32_t, QAction*> actions;
  view_window* repaint_order[4] = {};
  bool repaint_queued = false;
};

qt_backend backend;

view_window* window_of(platform_window window) {
  // Handles are made from a QWidget pointer, so the way back goes through QWidget before the
  // downcast; casting the void pointer straight to view_window would rely on the object's layout.
  // A null handle stays null.
  return static_cast<view_window*>(const_cast<QWidget*>(static_cast<const QWidget*>(window)));
}

// Qt's name filters: "*.*" stands for every file, and a pattern matches either case.
QString name_filter_of(const file_dialog_request& request) {
  // Replaces the bracketed part of the description with patterns for Qt: "Veldmoor Files (*.vld)"
  // with "*.VLD" becomes "Veldmoor Files (*.vld *.VLD)", and "All Files (*.*)" becomes "All Files
  // (*)".
  QString description = QString::fromUtf8(request.filter_description);
  QString pattern = QString::fromUtf8(request.filter_pattern);
  int bracket = description.indexOf(" (");
  if (bracket >= 0) description.truncate(bracket);
  QString patterns = pattern == "*.*" ? QString("*") : pattern.toLower() + " " + pattern.toUpper();
  return description + " (" + patterns + ")";
}

// Measures the encoded path in bytes, not characters, plus the terminator: a capacity of 100
// admits 99 bytes. A path that is too long leaves out untouched.
bool path_fits(const QString& path, char* out, std::size_t capacity) {
  QByteArray bytes = QFile::encodeName(path);
  if (static_cast<std::size_t>(bytes.size()) + 1 > capacity) return false;
  std::memcpy(out, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
  return true;
}

}  // namespace

void qt_platform_prepare() {
  // Gives whole scale factors only: a screen at 1.5 is drawn at 2.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  // Hiding views must not end the program by itself; the event loop ends through platform_quit.
  QApplication::setQuitOnLastWindowClosed(false);
}

platform_window platform_window_create(shell_state& shell, const window_layout& layout) {
  // Has no parent to delete it and starts hidden, as every new QWidget does.
  view_window* w = new view_window(shell, layout);
  backend.windows.push_back(w);
  return static_cast<const QWidget*>(w);
}

void platform_menu_bar_create(platform_window window, const menu_entry* entries,
                              std::size_t count) {
  view_window* owner = window_of(window);
  QMenuBar* bar = new QMenuBar;
  // Set by the first popup; an item or separator before it would use a null menu.
  QMenu* menu = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const menu_entry& e = entries[i];
    switch (e.kind) {
      case menu_entry_kind::popup:
        menu = bar->addMenu(QString::fromUtf8(e.text));
        break;
      case menu_entry_kind::separator:
        menu->addSeparator();
        break;
      case menu_entry_kind::item:
      case menu_entry_kind::check_item: {
        QAction* action = menu->addAction(QString::fromUtf8(e.text));
        action->setCheckable(e.kind == menu_entry_kind::check_item);
        std::uint32_t id = e.id;
        // Queued, so that a modal dialog never runs inside the menu's own event handling.
        QObject::connect(action, &QAction::triggered, owner, [owner, id]() {
          // With owner as its context, Qt drops the pending command if the window is deleted
          // first. The id is captured by value because the entry reference ends with the loop.
          QTimer::singleShot(0, owner,
                             [owner, id]() { shell_menu_command(owner->shell(), owner, id); });
        });
        backend.actions[id] = action;
        break;
      }
    }
  }
  // Attached last, because the height is measured from the finished bar.
  owner->menu_bar_attach(bar);
}

void platform_images_create(const std::uint32_t colour_table[256]) {
  QList<QRgb> mono = {qRgb(0, 0, 0), qRgb(255, 255, 255)};  // clear bit ink, set bit paper
  QList<QRgb> indexed(colour_table, colour_table + 256);
  // Reaches only windows that already exist; one created later has no image, and its loads are
  // ignored until this runs again.
  for (view_window* w : backend.windows) w->image_create(mono, indexed);
}

void platform_image_load(platform_window window, std::uint32_t, const std::uint8_t* buffer) {
  window_of(window)->image_load(buffer);
}

void platform_window_show(platform_window window, bool shown) {
  view_window* w = window_of(window);
  if (shown) {
    w->show();
  } else {
    w->hide();
  }
}

void platform_window_title_set(platform_window window, const char* title) {
  window_of(window)->setWindowTitle(QString::fromUtf8(title));
}

void platform_windows_invalidate(const platform_window windows[4]) {
  // The order is stored even when a call is already queued, so the latest request decides it.
  for (int i = 0; i < 4; ++i) backend.repaint_order[i] = window_of(windows[i]);
  // Several requests before delivery share one queued call instead of piling up timers.
  if (backend.repaint_queued) return;
  backend.repaint_queued = true;
  // Read at delivery, so that windows deleted meanwhile (qt_platform_reset) are not touched.
  QTimer::singleShot(0, qApp, []() {
    // Cleared before the updates, so that the frames they cause can queue the next round.
    backend.repaint_queued = false;
    for (view_window* w : backend.repaint_order) {
      if (w != nullptr) w->update();
    }
  });
}

void platform_menu_enable(std::uint32_t id, bool enabled) {
  if (QAction* a = qt_menu_action(id)) a->setEnabled(enabled);
}

void platform_menu_check(std::uint32_t id, bool checked) {
  // setChecked does not emit triggered, so setting the mark from the shell does not send the
  // command back to it.
  if (QAction* a = qt_menu_action(id)) a->setChecked(checked);
}

void platform_menu_text(std::uint32_t id, char* text, std::size_t capacity) {
  text[0] = '\0';
  QAction* a = qt_menu_action(id);
  if (a == nullptr || capacity == 0) return;
  QByteArray bytes = a->text().toUtf8();
  // Leaves room for the terminator: a capacity of 20 copies at most 19 bytes of UTF-8. An unknown
  // id has already returned with an empty text.
  std::size_t n = std::min(static_cast<std::size_t>(bytes.size()), capacity - 1);
  std::memcpy(text, bytes.constData(), n);
  text[n] = '\0';
}

void platform_menu_text_set(std::uint32_t id, const char* text) {
  if (QAction* a = qt_menu_action(id)) a->setText(QString::fromUtf8(text));
}

dialog_outcome platform_file_dialog(const file_dialog_request& request, char* path,
                                    std::size_t capacity) {
  bool save = request.kind == dialog_kind::save;
  // Repeats only when the user declines to replace a file, which opens a fresh dialog.
  for (;;) {
    QFileDialog dialog(nullptr, QString::fromUtf8(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.file_must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The replacement question is asked below, for the name as it will be written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilter(name_filter_of(request));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return dialog_outcome::cancelled;
    }
    if (!path_fits(dialog.selectedFiles().first(), path, capacity)) return dialog_outcome::failed;
    // Completes the name in place before the existence test, so typing "island" asks about
    // "island.vld", the file that would really be overwritten.
    if (request.complete_name != nullptr && request.complete_name(path, capacity) != 0) {
      return dialog_outcome::failed;
    }
    if (!request.confirm_replace) return dialog_outcome::chosen;
    QFileInfo chosen(QFile::decodeName(path));
    if (!chosen.exists()) return dialog_outcome::chosen;
    QMessageBox::StandardButton answer =
        QMessageBox::warning(nullptr, QString::fromUtf8(request.title),
                             chosen.fileName() + " already exists.\nDo you want to replace it?",
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) return dialog_outcome::chosen;
  }
}

void platform_message_box(const char* text, const char* caption, const char* detail,
                          message_icon icon) {
  QMessageBox box(icon == message_icon::error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromUtf8(caption), QString::fromUtf8(text), QMessageBox::Ok);
  if (detail != nullptr && detail[0] != '\0') box.setInformativeText(QString::fromUtf8(detail));
  box.exec();
}

std::uint32_t platform_clock_ms() {
  auto elapsed = std::chrono::steady_clock::now() - process_start;
  // Wraps to 0 after 2^32 ms, about 49.7 days; unsigned subtraction of two readings stays right
  // across one wrap.
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void platform_quit(std::int32_t status) {
  // Hiding sends no close event, whereas close() would lead back into shell_close_request. The
  // windows stay allocated.
  for (view_window* w : backend.windows) w->hide();
  QCoreApplication::exit(status);
}

QWidget* qt_window_widget(platform_window window) {
  return window_of(window);
}

// The reference lasts only as long as the window, and the image is null before
// platform_images_create.
const QImage& qt_window_image(platform_window window) {
  return window_of(window)->image();
}

int qt_window_content_top(platform_window window) {
  return window_of(window)->content_top();
}

QAction* qt_menu_action(std::uint32_t id) {
  auto found = backend.actions.find(id);
  return found == backend.actions.end() ? nullptr : found->second;
}

std::uint64_t qt_frames_painted() {
  return view_window::frames_painted_total;
}

void qt_platform_reset() {
  // Deleting a window also deletes its menu bar, menus and actions, so the action map has to be
  // emptied along with the window list.
  for (view_window* w : backend.windows) delete w;
  bool queued = backend.repaint_queued;
  backend = qt_backend{};
  // Keeping the flag prevents a second timer beside the pending one; a request made before that
  // one fires just fills in the new windows.
  backend.repaint_queued = queued;  // the queued call still comes, and finds no window
}
