#pragma once

#include <string>

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include "settings/language.h"
#include "texts.h"

namespace tessaloon {

// The texts of a run in its language: English from the program's own catalog, built into it;
// Russian from the source texts, with the toolkit's own Russian texts (standard buttons, context
// menus) where they are installed.
class Catalog {
 public:
  explicit Catalog(Language language);
  Catalog(const Catalog&) = delete;
  Catalog& operator=(const Catalog&) = delete;

  // A text in the catalog's language, also before any application exists (the usage, the
  // start-up failure).
  std::string text(const SourceText& text) const;
  Translate lookup() const;

  // Once the application exists: from here on its lookups, translated() among them, find the
  // catalog's texts. The catalog outlives the application.
  void install();

 private:
  Language _language;
  QTranslator _own;
  QTranslator _toolkit;
};

// A text in the language of the catalog the application has, from any thread.
QString translated(const SourceText& text);
std::string translated_text(const SourceText& text);

}  // namespace tessaloon
