# The program's Debian package (cpack -G DEB on a release build): the
# program and the update's install script under /opt/apps/<id>/files/, a
# desktop entry and icon, the MIME type of .korvid files and a udev rule
# that lets the seated user open the label printers.
if(NOT KORVID_PACKAGE_ID)
  set(KORVID_PACKAGE_ID "com.korvid.labeldesign")
endif()
# A tree of a few layers (KORVID_LAYERS) without the update's layer, which
# configures the package's files, makes no package.
if(NOT KORVID_PACKAGE_INSTALL_SCRIPT)
  return()
endif()
set(package_dir "${CMAKE_SOURCE_DIR}/resources/package")
set(package_root "opt/apps/${KORVID_PACKAGE_ID}")
# The desktop entry, install script, MIME types and udev rule are the
# files the update's check writes from the program's own copies
# (dialogs/guide/CMakeLists.txt configures them); these rules install the
# same files.
# The update's check takes only what these rules install: the folder below
# /opt/apps/, the four files outside it by their exact paths, nothing
# writable by all, root's, and the one maintainer script.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

install(TARGETS korvid RUNTIME DESTINATION "${package_root}/files")
# The decoder process of outside pictures, found beside the program.
install(TARGETS korvid-decoder RUNTIME DESTINATION "${package_root}/files")
install(PROGRAMS "${KORVID_PACKAGE_INSTALL_SCRIPT}"
  DESTINATION "${package_root}/files")
install(FILES "${KORVID_PACKAGE_DESKTOP_ENTRY}"
  DESTINATION "usr/share/applications")
install(FILES "${CMAKE_SOURCE_DIR}/resources/art/window/app_icon.svg"
  DESTINATION "usr/share/icons/hicolor/scalable/apps"
  RENAME "${KORVID_PACKAGE_ID}.svg")
install(FILES "${KORVID_PACKAGE_MIME_TYPES}"
  DESTINATION "usr/share/mime/packages"
  RENAME "${KORVID_PACKAGE_ID}.xml")
install(FILES "${KORVID_PACKAGE_UDEV_RULE}"
  DESTINATION "lib/udev/rules.d")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX "/")
set(CPACK_PACKAGE_NAME "${KORVID_PACKAGE_ID}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Korvid")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Korvid Label Design: label designer for small label printers")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvid <support@korvid.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(NOT KORVID_PACKAGE_DEPENDS)
  set(KORVID_PACKAGE_DEPENDS "pkexec")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KORVID_PACKAGE_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${package_dir}/postinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Packaging installs what is built already; it never builds every target.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(CPack)
