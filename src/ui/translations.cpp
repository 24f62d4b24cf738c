#include "ui/translations.h"

#include <iostream>

#include <QDir>
#include <QLibraryInfo>

#include "identity.h"
#include "platform/console.h"

namespace tessaloon {

namespace {

// Qt's own folder on Linux; beside the executable where windeployqt put them on Windows.
bool load_toolkit_russian(QTranslator& translator) {
  const QStringList folders = {
      QLibraryInfo::path(QLibraryInfo::TranslationsPath),
      QDir(QCoreApplication::applicationDirPath()).filePath("translations")};
  for (const QString& folder : folders) {
    if (translator.load(QStringLiteral("qtbase_ru"), folder)) {
      return true;
    }
  }
  return false;
}

}  // namespace

Catalog::Catalog(Language language) : _language(language) {
  // Built in from translations/tessaloon_en.ts; a build without it shows the source texts.
  if (language == Language::english &&
      !_own.load(QStringLiteral(":/translations/tessaloon_en.qm"))) {
    platform::write_lines(std::cerr, std::string(APP_NAME) + ": no English texts built in\n");
  }
}

std::string Catalog::text(const SourceText& text) const {
  const QString found = _own.translate(text.context, text.source);
  return found.isEmpty() ? as_written(text) : found.toStdString();
}

Translate Catalog::lookup() const {
  return [this](const SourceText& source) { return text(source); };
}

void Catalog::install() {
  // Under English the toolkit keeps its own English.
  if (_language == Language::english) {
    QCoreApplication::installTranslator(&_own);
  } else if (load_toolkit_russian(_toolkit)) {
    QCoreApplication::installTranslator(&_toolkit);
  }
}

QString translated(const SourceText& text) {
  return QCoreApplication::translate(text.context, text.source);
}

std::string translated_text(const SourceText& text) {
  return translated(text).toStdString();
}

}  // namespace tessaloon
