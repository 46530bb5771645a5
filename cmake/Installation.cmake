# What `cmake --install` puts under the prefix: the three programs, the two
# windows' desktop entries and icons, the AppStream metainfo, the manual pages
# (gzipped, as Debian installs them), the bash completion of rzq and, for the
# package, the copyright and changelog files.
include(GNUInstallDirs)

set(RZQ_MAINTENEUR "Équipe RZQ <rzq@rzq.invalid>" CACHE STRING
  "Maintainer named in the package and its changelog")

install(TARGETS rzq RZQTester RZQFileTester RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(rzq_donnees ${PROJECT_SOURCE_DIR}/data)
install(FILES ${rzq_donnees}/rzqtester.desktop ${rzq_donnees}/rzqfiletester.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${rzq_donnees}/icons/rzqtester.svg ${rzq_donnees}/icons/rzqfiletester.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${rzq_donnees}/completion/rzq
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

configure_file(${rzq_donnees}/fr.rzq.RZQ.metainfo.xml.in fr.rzq.RZQ.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/fr.rzq.RZQ.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Files that are gzipped at build time: the version goes into each, then
# `gzip -n` keeps the archive free of names and dates.
function(rzq_gzip source cible destination)
  configure_file(${source} ${PROJECT_BINARY_DIR}/installe/${cible} @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/installe/${cible}.gz
    COMMAND gzip -9nf -k ${cible}
    DEPENDS ${PROJECT_BINARY_DIR}/installe/${cible}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/installe VERBATIM)
  list(APPEND rzq_gzips ${PROJECT_BINARY_DIR}/installe/${cible}.gz)
  set(rzq_gzips ${rzq_gzips} PARENT_SCOPE)
  install(FILES ${PROJECT_BINARY_DIR}/installe/${cible}.gz DESTINATION ${destination})
endfunction()

foreach(page rzq RZQTester RZQFileTester)
  rzq_gzip(${rzq_donnees}/man/${page}.1 ${page}.1 ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
rzq_gzip(${rzq_donnees}/debian/changelog.in changelog ${CMAKE_INSTALL_DOCDIR})
add_custom_target(rzq_pages ALL DEPENDS ${rzq_gzips})
install(FILES ${rzq_donnees}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
