#include "ui/translations.h"

#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace tessaloon {

void install_translations(QApplication& application) {
  auto* translator = new QTranslator(&application);
  // Qt's own folder on Linux; beside the executable where windeployqt put them on Windows.
  const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QDir(QApplication::applicationDirPath()).filePath("translations")};
  for (const QString& folder : folders) {
    if (translator->load(QStringLiteral("qtbase_ru"), folder)) {
      QApplication::installTranslator(translator);
      return;
    }
  }
  delete translator;
}

}  // namespace tessaloon
