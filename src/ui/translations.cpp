#include "ui/translations.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace tessaloon {

void install_translations(QApplication& application) {
  auto* translator = new QTranslator(&application);
  if (translator->load(QStringLiteral("qtbase_ru"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace tessaloon
