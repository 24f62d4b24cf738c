#include "ui/window_kit.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QByteArray>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QRawFont>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/durable_file.h"
#include "ui/translations.h"

namespace tessaloon {

QString to_qstring(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

namespace {

// The system's kind of path picks one of these.
[[maybe_unused]] QString native_to_qstring(const std::string& bytes) {
  return to_qstring(bytes);
}

[[maybe_unused]] QString native_to_qstring(const std::wstring& wide) {
  return QString::fromStdWString(wide);
}

std::runtime_error unreadable(const std::filesystem::path& file, const QString& reason) {
  return std::runtime_error(
      ("cannot read the icon file " + path_to_qstring(file) + " as an image: " + reason)
          .toStdString());
}

constexpr int LARGEST_SHOWN_ICON_SIZE = 64;

// Decodes the image the reader stands at. The reader reports failure by a null image, which
// becomes an exception here, so no null image gets into the results.
QImage read_image(QImageReader& reader, const std::filesystem::path& file) {
  QImage image = reader.read();
  if (image.isNull()) {
    throw unreadable(file, reader.errorString());
  }
  return image;
}

QByteArray file_bytes(const std::filesystem::path& file) {
  try {
    const std::optional<std::string> bytes = platform::read_regular_file(file);
    if (!bytes) {
      // Thrown for the handler below, so that a file that is not there gets the same kind of
      // message as one that fails to read.
      throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory));
    }
    return QByteArray::fromStdString(*bytes);
  } catch (const std::system_error& failure) {
    throw unreadable(file, QString::fromStdString(failure.code().message()));
  }
}

}  // namespace

QString path_to_qstring(const std::filesystem::path& file) {
  return native_to_qstring(file.native());
}

std::vector<QImage> read_images(const std::filesystem::path& file) {
  // The buffer points at bytes and the reader at the buffer, so they are declared in this order
  // and destroyed in reverse.
  QByteArray bytes = file_bytes(file);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The count can be 0 or negative when the format does not tell it or the data is no image; one
  // attempt is still made, so that the reader either decodes or gives its reason.
  const int count = std::max(reader.imageCount(), 1);
  std::vector<QImage> images;
  for (int index = 0; index < count; ++index) {
    // The reader starts at the first image, and formats holding a single image may refuse to jump,
    // so index 0 is read without one.
    if (index > 0 && !reader.jumpToImage(index)) {
      throw unreadable(file, reader.errorString());
    }
    // Of widths 16, 32, 64 and 256 the first three are kept. An unknown size has width -1 and
    // passes as well, so unreadable data reaches read_image and throws.
    if (reader.size().width() <= LARGEST_SHOWN_ICON_SIZE) {
      images.push_back(read_image(reader, file));
    }
  }
  if (images.empty()) {
    // Reached when every image is wider than 64: a lone 256 x 256 one comes out as 64 x 64. The
    // loop may have left the reader at a later image, hence the jump back.
    reader.jumpToImage(0);
    reader.setScaledSize(QSize(LARGEST_SHOWN_ICON_SIZE, LARGEST_SHOWN_ICON_SIZE));
    images.push_back(read_image(reader, file));
  }
  return images;
}

namespace {

const QString SEGOE_UI = QStringLiteral("Segoe UI");

// Whether the system draws face in itself rather than in a face it puts in its place.
bool draws_itself(const QString& face) {
  return QFontInfo(QFont(face)).family().compare(face, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString window_face() {
  const QString system_face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  if (draws_itself(system_face)) {
    return system_face;
  }
  // Listed faces are drawn as themselves; asking the database, rather than loading each face to
  // see what comes, keeps the faces a run never shows out of memory.
  const QStringList faces{SEGOE_UI,
                          QStringLiteral("Tahoma"),
                          QStringLiteral("Liberation Sans"),
                          QStringLiteral("DejaVu Sans"),
                          QStringLiteral("Noto Sans"),
                          QStringLiteral("Arial")};
  const auto found = std::find_if(faces.begin(), faces.end(), [](const QString& face) {
    return QFontDatabase::hasFamily(face);
  });
  return found != faces.end() ? *found : system_face;
}

void use_window_face() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setFamily(window_face());
  QApplication::setFont(font);
}

QFont segoe_ui(int point_size, bool bold) {
  QFont font(SEGOE_UI, point_size, bold ? QFont::Bold : QFont::Normal);
  // The toolkit passes over a family its font database does not list.
  font.setFamilies({SEGOE_UI, window_face()});
  return font;
}

namespace {

// Whether face draws the emoji's first character (what follows it only modifies it) at any size,
// so at the text's. The system holds a colour bitmap face at its one size, however small the text,
// and here the toolkit cannot even read its character map: so it is passed over unloaded.
bool draws_at_text_size(const QString& face, const QString& emoji, const QFont& font) {
  if (!QFontDatabase::isSmoothlyScalable(face)) {
    return false;
  }
  QFont candidate = font;
  candidate.setFamilies({face});
  return QRawFont::fromFont(candidate).supportsCharacter(emoji.toUcs4().front());
}

}  // namespace

std::optional<QString> emoji_face(const QString& emoji, const QFont& font) {
  // Asked only as a window is made, and on Windows the first face answers.
  const QStringList faces =
      QStringList{QStringLiteral("Segoe UI Emoji"), QStringLiteral("Segoe UI Symbol")} +
      QFontDatabase::families();
  const auto found = std::find_if(faces.begin(), faces.end(), [&](const QString& face) {
    return draws_at_text_size(face, emoji, font);
  });
  return found != faces.end() ? std::optional(*found) : std::nullopt;
}

EmojiLed led_by_emoji(std::string_view emoji, const QString& gap, const QString& text, QFont font) {
  const QString shown = to_qstring(emoji);
  const std::optional<QString> face = emoji_face(shown, font);
  if (!face) {
    return {text, font};
  }
  font.setFamilies(font.families() << *face);
  return {shown + gap + text, font};
}

const QIcon& WindowIcon::icon() {
  if (!_icon) {
    QIcon made;
    try {
      for (const QImage& image : read_images(_file)) {
        made.addPixmap(QPixmap::fromImage(image));
      }
    } catch (const std::exception&) {
      made = QIcon();
    }
    _icon = std::move(made);
  }
  return *_icon;
}

void init_top_level(QWidget& window, const WindowIdentity& identity, const SourceText& name) {
  use_window_face();
  window.setAttribute(Qt::WA_DeleteOnClose);
  window.setWindowTitle(to_qstring(identity.app_name) + " — " + translated(name));
  window.setWindowIcon(identity.icon->icon());
}

namespace {

// Lets the style add its own frame, or a check box's indicator, to the text area: 10 characters
// averaging 7 pixels ask for 70 plus those. Polishing comes first because it can change the font
// that is measured.
int button_width_in_chars(QAbstractButton& button, int chars) {
  button.ensurePolished();
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  const QStyle::ContentsType type =
      qobject_cast<QCheckBox*>(&button) != nullptr ? QStyle::CT_CheckBox : QStyle::CT_PushButton;
  const QSize text_area(chars * button.fontMetrics().averageCharWidth(),
                        button.fontMetrics().height());
  return button.style()->sizeFromContents(type, &option, text_area, &button).width();
}

}  // namespace

std::string save_failure_text(const SaveError& failure) {
  return failure_text(
      fill_in(translated_text(USER_TEXT("Settings", "Не удалось сохранить настройки в %1")),
              {failure.file()}),
      failure.code(), failure.reason(), translated_text);
}

void set_width_in_chars(const std::vector<QAbstractButton*>& buttons, int chars) {
  int width = 0;
  for (QAbstractButton* button : buttons) {
    width = std::max({width, button_width_in_chars(*button, chars), button->sizeHint().width()});
  }
  for (QAbstractButton* button : buttons) {
    button->setFixedWidth(width);
  }
}

QLabel* new_label(const QString& text, const QFont& font) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  return label;
}

void wrap_at(QLabel& label, int max_width) {
  label.setWordWrap(true);
  label.ensurePolished();
  const QRect lines = label.fontMetrics().boundingRect(
      QRect(0, 0, max_width, QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::TextWordWrap, label.text());
  label.setFixedSize(lines.size());
}

// With a container the layout is installed on it; without one the caller must add it to another
// layout, which then owns it.
QBoxLayout* new_box(QBoxLayout::Direction direction, QWidget* container, const QMargins& margins) {
  auto* box = new QBoxLayout(direction, container);
  box->setContentsMargins(margins);
  box->setSpacing(0);
  return box;
}

// The margins belong to a nested row, so each widget in the column can have its own. For left
// placement the stretch takes up the spare width.
void add_with_margins(QBoxLayout& column, QWidget* widget, const QMargins& margins,
                      Placement placement) {
  QBoxLayout* cell = new_box(QBoxLayout::LeftToRight, nullptr, margins);
  cell->addWidget(widget);
  if (placement == Placement::left) {
    cell->addStretch();
  }
  column.addLayout(cell);
}

}  // namespace tessaloon
