# The Debian package of what packaging/install.cmake installs: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lorvin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "LORVIN developers")
set(CPACK_PACKAGE_CONTACT "LORVIN maintainers <maintainers@users.noreply.c-seed-01e593ad.example>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trainer for the keystrokes of text correction")
# One line of the control file's long description each.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "LORVIN drills the keys of editing: each exercise shows a correct line and a"
    "faulty copy of it, which the user corrects. Keys, seconds and premature Enters"
    "add to the score, and each of the four kinds of exercise keeps its top ten."
    "The user interface is in Ukrainian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The libraries the program links come from dpkg-shlibdeps. The rest is loaded at run time: the
# xcb platform plugin, SDL2 (opened on the first sound as libSDL2-2.0.so.0), Qt's Ukrainian texts
# and the fonts that stand in for the Windows ones.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, libsdl2-2.0-0, fonts-liberation, fonts-dejavu-core")

include(CPack)
