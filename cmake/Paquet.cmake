# The Debian package of the programs, made by CPack (`bash scripts/package.sh`):
# rzq_<version>_amd64.deb, the version being the project's, which `rzq --version`
# shows. dpkg-shlibdeps finds the shared libraries' packages; what is loaded
# at run time without being linked is declared: the fonts of the windows, the
# Qt plugins that draw the SVG icons, Qt's French texts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rzq)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "RZQ")
set(CPACK_PACKAGE_CONTACT "${RZQ_MAINTENEUR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chiffrement RZQ : autotests, test de fichier et mesures")
set(CPACK_PACKAGE_DESCRIPTION
  "RZQ chiffre un flux d'octets avec une grille de 16 × 16 cases qui évolue
après chaque octet ; chaque octet clair devient un bloc de 2, 3 ou 4 octets
chiffrés selon l'une de cinq méthodes géométriques tirées au hasard.
Le paquet contient deux fenêtres, RZQTester (séries d'autotests) et
RZQFileTester (aller-retour d'un fichier), et la commande rzq, qui fait
ces tests sans fenêtre et mesure la vitesse et les statistiques du flux
chiffré.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RZQ_MAINTENEUR}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-dejavu-core, fonts-dejavu-extra, libqt6svg6, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
