#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QBoxLayout>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QMargins>
#include <QString>

#include <QWidget>
#include "settings/config.h"

#include "texts.h"

class QAbstractButton;
class QLabel;

namespace tessaloon {

QString to_qstring(std::string_view utf8);
// A path for showing: from its wide characters on Windows, elsewhere from its bytes as UTF-8,
// where a byte that is no UTF-8 shows as U+FFFD. Files are opened by their path, never by this.
QString path_to_qstring(const std::filesystem::path& file);

// The images of an image file (an .ico holds several sizes) up to the largest size a panel (at
// twice the scale), a notification or a title bar shows, each decoded only when kept; a file of
// larger sizes alone gives its first one scaled down. Decoded from the file's bytes, so that any
// path the system takes will do. Throws std::runtime_error naming the file when it cannot be read
// or is no image.
std::vector<QImage> read_images(const std::filesystem::path& file);

// The sans-serif face the windows draw in: the first of the system's own interface face, "Segoe UI"
// and a few common sans-serif faces that the system really has, else the system's face. A system
// given a face it lacks draws in one of its own choice: Wine maps its interface face ("MS Shell
// Dlg") to a Tahoma that a prefix may not have and then takes the first face it lists, a serif
// math face in which line edits draw nothing.
QString window_face();

// Makes the window face the application's default font at the system's size. Called as each
// window or box is made rather than at start: a run that shows none loads no face.
void use_window_face();

// "Segoe UI" by family, where the system lacks it the window face.
QFont segoe_ui(int point_size, bool bold);

// A text led by an emoji (a category's or an exercise's icon) as a window shows it.
struct EmojiLed {
  QString text;
  QFont font;
};

// emoji, gap and text in font, the emoji drawn in the first face that has it and scales to the
// text's size: "Segoe UI Emoji" or "Segoe UI Symbol" where the system has them, else the first the
// system lists. Where none does, the text stands alone. Left to choose, the toolkit may take a
// colour bitmap face held at one size: Wine takes Noto Color Emoji for a Latin line, which then
// grows ten lines tall and shows none of its text.
// The face led_by_emoji draws emoji in at font's size, none where the system has no such face.
std::optional<QString> emoji_face(const QString& emoji, const QFont& font);

EmojiLed led_by_emoji(std::string_view emoji, const QString& gap, const QString& text, QFont font);

// The program's icon for its windows, read from its file as the first window opens and then shown
// by every window: a QIcon of each window's own would leave its pictures in the toolkit's pixmap
// cache once the window has gone. A missing or unreadable file gives a null icon, which leaves the
// toolkit's default. Used on the UI thread.
class WindowIcon {
 public:
  explicit WindowIcon(std::filesystem::path file) : _file(std::move(file)) {}
  const QIcon& icon();

 private:
  std::filesystem::path _file;
  std::optional<QIcon> _icon;
};

// How the program's windows name themselves and the icon they show, shared by its copies.
struct WindowIdentity {
  WindowIdentity(std::string name, std::filesystem::path icon_file)
      : app_name(std::move(name)), icon(std::make_shared<WindowIcon>(std::move(icon_file))) {}

  std::string app_name;
  std::shared_ptr<WindowIcon> icon;
};

// The parts every top-level window shares: deleted on close, titled "<app name> — name", and the
// program's icon when it can be read.
void init_top_level(QWidget& window, const WindowIdentity& identity, const SourceText& name);

// What a user is told of a failed save: the fact, the file and the system's reason.
std::string save_failure_text(const SaveError& failure);

// Fixes the buttons at one width whose text area holds chars average characters of their own
// font, widened to the widest button's own text where that needs more, so that none is cut off.
void set_width_in_chars(const std::vector<QAbstractButton*>& buttons, int chars);

// A label of plain text in that font.
QLabel* new_label(const QString& text, const QFont& font);

// Breaks the label's text into lines of at most max_width pixels and sizes the label to them:
// as wide as the widest line. The toolkit's own choice of width for wrapped text is narrower.
void wrap_at(QLabel& label, int max_width);

// A box layout for container (none: for nesting) with the given margins and no spacing.
QBoxLayout* new_box(QBoxLayout::Direction direction, QWidget* container = nullptr,
                    const QMargins& margins = QMargins());

enum class Placement { left, stretched };

// Adds widget to column with margins around it.
void add_with_margins(QBoxLayout& column, QWidget* widget, const QMargins& margins,
                      Placement placement);

}  // namespace tessaloon
