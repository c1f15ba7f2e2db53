# The desktop package: ./dev package makes a .deb of the game and the tool
# with a menu entry, the game's icon and AppStream metadata. The library
# dependencies are read off the binaries (dpkg-shlibdeps), so they follow
# whatever the build links.
if(NOT BH_DESKTOP OR NOT TARGET blockhaven)
  return()
endif()
include(GNUInstallDirs)
install(TARGETS blockhaven blockhaven-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/blockhaven.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/blockhaven.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The web app's icons are the asset code's picture (tests/content/AppIconTest).
foreach(size 192 512)
  install(FILES ${CMAKE_SOURCE_DIR}/web/page/icons/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME blockhaven.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME blockhaven)
set(CPACK_PACKAGE_VERSION ${BH_VERSION})
set(CPACK_PACKAGE_CONTACT "Blockhaven developers <blockhaven@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A campaign of four levels, and a world of blocks")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The interface font is read at run time, not linked; the Chinese texts need
# the fallback font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-droid-fallback")
include(CPack)
