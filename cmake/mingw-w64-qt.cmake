# The whole Windows program: mingw-w64 with the static Qt that tools/qt-mingw.sh provides.
include("${CMAKE_CURRENT_LIST_DIR}/cache_folder.cmake")
tessaloon_cache_folder(TESSALOON_QT_MINGW TESSALOON_QT_MINGW qt6-mingw-6.4.2)
if(NOT EXISTS "${TESSALOON_QT_MINGW}/lib/cmake/Qt6/qt.toolchain.cmake")
  message(FATAL_ERROR "No Qt for mingw in ${TESSALOON_QT_MINGW}: run tools/qt-mingw.sh")
endif()
# Qt's own toolchain file names the folder it was built in; ours takes its place.
set(QT_CHAINLOAD_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")
include("${TESSALOON_QT_MINGW}/lib/cmake/Qt6/qt.toolchain.cmake")
