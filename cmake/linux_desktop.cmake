# The installed program as a Linux desktop expects it (bin/, share/applications, the hicolor
# icons, AppStream metadata, data in share/tessaloon/) and its .deb, made by CPack.
include(GNUInstallDirs)
set(TESSALOON_DESKTOP_ID org.tessaloon.Tessaloon)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(TESSALOON_CONVERT convert REQUIRED DOC "ImageMagick's convert, for the hicolor icons")
set(hicolor ${CMAKE_BINARY_DIR}/hicolor)
set(icon_sizes 16 24 32 48 64 256)
list(JOIN icon_sizes , icon_size_list)
set(icon_files "")
foreach(size ${icon_sizes})
  list(APPEND icon_files ${hicolor}/${size}x${size}/apps/${TESSALOON_DESKTOP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -DCONVERT=${TESSALOON_CONVERT} -DICO=${CMAKE_SOURCE_DIR}/assets/icon.ico
          -DOUT=${hicolor} -DNAME=${TESSALOON_DESKTOP_ID} -DSIZES=${icon_size_list}
          -P ${CMAKE_SOURCE_DIR}/cmake/hicolor_icons.cmake
  DEPENDS assets/icon.ico cmake/hicolor_icons.cmake
  COMMENT "Drawing the hicolor icons from assets/icon.ico")

# Debian wants the changelog and the manual page compressed, without time stamps.
set(compressed "")
foreach(name changelog tessaloon.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
    COMMAND gzip -9n < ${CMAKE_SOURCE_DIR}/packaging/${name} > ${CMAKE_BINARY_DIR}/${name}.gz
    DEPENDS packaging/${name})
  list(APPEND compressed ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(desktop_files ALL DEPENDS ${icon_files} ${compressed})

install(TARGETS tessaloon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES assets/icon.ico DESTINATION ${CMAKE_INSTALL_DATADIR}/tessaloon/assets)
install(FILES packaging/${TESSALOON_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${TESSALOON_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${hicolor}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_BINARY_DIR}/tessaloon.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaloon)
set(CPACK_PACKAGE_VENDOR "Tessaloon developers")
set(CPACK_PACKAGE_CONTACT "Tessaloon maintainers <maintainers@tessaloon.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Russian texts of Qt's own buttons, and the emoji of the labels.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"reminders to move, rest the eyes, sit straight and drink water
Tessaloon lives in the notification area and, for each of four categories
(movement, eye rest, posture, drinking water), shows a reminder whenever that
category's interval has passed, naming one exercise or tip from a built-in
catalog. The tray menu opens the settings and the exercise library, and pauses
or resumes all reminders. The interface is in Russian.

It needs a desktop with a StatusNotifierItem tray: KDE Plasma, Xfce, Cinnamon,
MATE or LXQt, or GNOME with the AppIndicator extension.")
include(CPack)
