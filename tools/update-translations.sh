#!/usr/bin/env bash
# Brings the English catalog up to date with the texts marked in src/ (USER_TEXT, which lupdate
# reads as QT_TRANSLATE_NOOP): a new text comes in unfinished, for its English to be written in;
# a text no longer marked goes. With a file argument, updates that file instead.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate="$(command -v lupdate-qt6 || echo /usr/lib/qt6/bin/lupdate)"
"$lupdate" -silent -locations none -no-obsolete -source-language ru -target-language en \
  -tr-function-alias QT_TRANSLATE_NOOP+=USER_TEXT -extensions cpp,h src \
  -ts "${1:-translations/tessaloon_en.ts}"
