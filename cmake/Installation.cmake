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
# The completion and the manual page with the kernel's forms from their list
# (core/CMakeLists.txt): for the page, "a|b|c" and one roff line a name, the
# last without its comma.
list(JOIN RZQ_NOMS_FORMES " " RZQ_NOMS_FORMES_ESPACES)
list(JOIN RZQ_NOMS_FORMES "|" RZQ_NOMS_FORMES_BARRES)
set(RZQ_NOMS_FORMES_MAN "")
foreach(nom IN LISTS RZQ_NOMS_FORMES)
  if(RZQ_NOMS_FORMES_MAN)
    string(APPEND RZQ_NOMS_FORMES_MAN " ,\n")
  endif()
  string(APPEND RZQ_NOMS_FORMES_MAN ".BR ${nom}")
endforeach()
string(REGEX REPLACE "\\.BR ([^\n]*)$" ".B \\1" RZQ_NOMS_FORMES_MAN "${RZQ_NOMS_FORMES_MAN}")
configure_file(${rzq_donnees}/completion/rzq.in ${PROJECT_BINARY_DIR}/data/completion/rzq @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/completion/rzq
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

configure_file(${rzq_donnees}/fr.rzq.RZQ.metainfo.xml.in fr.rzq.RZQ.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/fr.rzq.RZQ.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Files gzipped when the build is configured, so that any build installs them:
# the version goes into each, then `gzip -n` keeps the archive free of names
# and dates. configure_file makes the build configure again when one changes.
function(rzq_gzip source cible destination)
  set(dossier ${PROJECT_BINARY_DIR}/installe)
  configure_file(${source} ${dossier}/${cible} @ONLY)
  execute_process(COMMAND gzip -9nfk ${cible} WORKING_DIRECTORY ${dossier}
    COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${dossier}/${cible}.gz DESTINATION ${destination})
endfunction()

foreach(page rzq RZQTester RZQFileTester)
  rzq_gzip(${rzq_donnees}/man/${page}.1 ${page}.1 ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
rzq_gzip(${rzq_donnees}/debian/changelog.in changelog ${CMAKE_INSTALL_DOCDIR})
install(FILES ${rzq_donnees}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
