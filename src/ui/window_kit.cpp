#include "ui/window_kit.h"

#include <algorithm>
#include <string>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QIcon>
#include <QStyle>
#include <QStyleOptionButton>

namespace tessaloon {

QString to_qstring(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString path_to_qstring(const std::filesystem::path& file) {
  return QString::fromStdU16String(file.u16string());
}

QFont segoe_ui(int point_size, bool bold) {
  return QFont(QStringLiteral("Segoe UI"), point_size, bold ? QFont::Bold : QFont::Normal);
}

void init_top_level(QWidget& window, const WindowIdentity& identity, std::string_view name) {
  window.setAttribute(Qt::WA_DeleteOnClose);
  window.setWindowTitle(to_qstring(identity.app_name + " — " + std::string(name)));
  // A missing or unreadable file gives a null icon, which leaves the toolkit's default.
  window.setWindowIcon(QIcon(path_to_qstring(identity.icon_file)));
}

namespace {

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

std::string save_failure_text(const std::string& reason) {
  return "Не удалось сохранить настройки.\n" + reason;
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

QBoxLayout* new_box(QBoxLayout::Direction direction, QWidget* container, const QMargins& margins) {
  auto* box = new QBoxLayout(direction, container);
  box->setContentsMargins(margins);
  box->setSpacing(0);
  return box;
}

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
