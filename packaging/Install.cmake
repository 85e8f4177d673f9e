# Installed layout (GNU directories) and a Debian package made from it with
# `cpack -G DEB` in the build folder. An installed program keeps its settings
# in the user's XDG folders: share/kivora beside bin/ marks it as installed.
include(GNUInstallDirs)

install(TARGETS kivora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kivora/artwork)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/kivora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/assets/main/logo.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME kivora.svg)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kivora)

# Linked libraries (Qt, ALSA, fontconfig, libpng) come from dpkg-shlibdeps.
# FFmpeg, libmpv, libjpeg and libX11 are opened on first use, so no tool can
# see them: their packages follow from the sonames the program asks for.
foreach(lib avformat avcodec swresample avutil)
  string(REGEX MATCH "^[0-9]+" major "${FFMPEG_lib${lib}_VERSION}")
  list(APPEND KIVORA_OPENED_PACKAGES "lib${lib}${major}")
endforeach()
list(APPEND KIVORA_OPENED_PACKAGES libmpv2 libjpeg62-turbo libx11-6 qt6-qpa-plugins)
list(JOIN KIVORA_OPENED_PACKAGES ", " KIVORA_OPENED_DEPENDS)

set(CPACK_PACKAGE_NAME kivora)
set(CPACK_PACKAGE_VENDOR "Kivora")
set(CPACK_PACKAGE_CONTACT "Kivora developers <kivora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "나리온 - full-screen living-room media center")
set(CPACK_PACKAGE_DESCRIPTION
  "Music, photo slide shows with animated transitions, video with subtitles,\ninternet radio, weather and news, run from the sofa with a keyboard or a remote.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KIVORA_OPENED_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-nanum | fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
include(CPack)

if(KIVORA_TESTS)
  add_test(NAME package_installs COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tools/check_package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_installs PROPERTIES TIMEOUT 300)
endif()
