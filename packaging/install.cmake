# Installs the trainer as a desktop program, in the GNU places under the prefix: the program, its
# launcher, the teachers' command and window, the desktop entries, the AppStream metainfo, the
# icons, the sample exercises, and the system-wide setting file under /etc.
include(GNUInstallDirs)

set(LORVIN_APP_ID ua.lorvin.lorvin)
set(LORVIN_TASKS_DIR ${CMAKE_INSTALL_DATADIR}/lorvin/tasks)

# The launcher finds the trainer and the samples from its own folder (launcher/CMakeLists.txt).
install(TARGETS lorvin lorvin-launcher lorvin-task lorvin-teacher RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The system-wide setting of the class folder, all commented out: /etc/xdg/lorvin/lorvin.conf.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lorvin.conf
        DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/lorvin)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${LORVIN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The teachers' window has a menu entry of its own, with the trainer's icon.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ua.lorvin.teacher.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${LORVIN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${LORVIN_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Rendered from the SVG by scripts/make-icons.sh.
foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/${LORVIN_APP_ID}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${LORVIN_APP_ID}.png)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/tasks/correct1.txt ${PROJECT_SOURCE_DIR}/tasks/correct2.txt
              ${PROJECT_SOURCE_DIR}/tasks/correct3.txt ${PROJECT_SOURCE_DIR}/tasks/correct4.txt
        DESTINATION ${LORVIN_TASKS_DIR})

# The manual pages, English and Ukrainian: one page describes the trainer, its launcher and the
# teachers' command and window, so the other names are links to it. The teachers' guide goes with the
# package's documents.
install(FILES ${PROJECT_SOURCE_DIR}/doc/lorvin.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/doc/lorvin.uk.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/uk/man6
        RENAME lorvin.6)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
file(CREATE_LINK lorvin.6 ${PROJECT_BINARY_DIR}/packaging/lorvin-launcher.6 SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/packaging/lorvin-launcher.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/packaging/lorvin-launcher.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/uk/man6)
file(CREATE_LINK lorvin.6 ${PROJECT_BINARY_DIR}/packaging/lorvin-task.6 SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/packaging/lorvin-task.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/packaging/lorvin-task.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/uk/man6)
file(CREATE_LINK lorvin.6 ${PROJECT_BINARY_DIR}/packaging/lorvin-teacher.6 SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/packaging/lorvin-teacher.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/packaging/lorvin-teacher.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/uk/man6)
install(FILES ${PROJECT_SOURCE_DIR}/doc/guide.uk.html DESTINATION ${CMAKE_INSTALL_DOCDIR})
