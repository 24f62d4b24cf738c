# The whole Windows program: mingw-w64 with the static Qt that tools/qt-mingw.sh provides.
if(DEFINED ENV{TESSALOON_QT_MINGW})
  set(TESSALOON_QT_MINGW "$ENV{TESSALOON_QT_MINGW}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(TESSALOON_QT_MINGW "$ENV{XDG_CACHE_HOME}/tessaloon/qt6-mingw-6.4.2")
else()
  set(TESSALOON_QT_MINGW "$ENV{HOME}/.cache/tessaloon/qt6-mingw-6.4.2")
endif()
if(NOT EXISTS "${TESSALOON_QT_MINGW}/lib/cmake/Qt6/qt.toolchain.cmake")
  message(FATAL_ERROR "No Qt for mingw in ${TESSALOON_QT_MINGW}: run tools/qt-mingw.sh")
endif()
# Qt's own toolchain file names the folder it was built in; ours takes its place.
set(QT_CHAINLOAD_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
include("${TESSALOON_QT_MINGW}/lib/cmake/Qt6/qt.toolchain.cmake")
