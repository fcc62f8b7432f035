# `cpack` (in the build folder) makes a Debian package of the install: the
# same files `cmake --install` puts below a prefix, below /usr, with the
# desktop session's autostart entry in /etc/xdg/autostart.
#
# The package depends on the Debian packages of the shared libraries the
# programs and libraries link (dpkg-shlibdeps reads them from the files; the
# tree's own libraries are found through their RUNPATH), plus what they load
# or start by name: Qt's platform plugins for the windows, xdg-open for the
# browser and the help, and a sound player for the machine check.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo-vantrel)
set(CPACK_PACKAGE_VENDOR Orvo)
set(CPACK_PACKAGE_CONTACT "Orvo printer software <printers@orvo.invalid>")
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Vantrel and Printer Status Window for the Orvo 7730cx colour laser printers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vantrel and Printer Status Window for the Orvo 7730cx colour laser printers
 The Vantrel reads and changes the settings of a printer of the family, prints
 its reports and test charts and runs its maintenance and diagnosis functions.
 The Printer Status Window shows a printer's status, toner and paper, explains
 errors and warns when toner runs low; the Vigilor status service keeps the
 status of the user's printers for both.
 .
 A simulated printer and the command vantrel-demo run the whole product
 without a printer.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# Installed below /usr through DESTDIR, so that the install rules see the
# prefix /usr (the autostart entry then goes to /etc).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build folder's debug information stays out of the package.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio-utils | alsa-utils")

# The autostart entry is a configuration file; the status service is enabled
# for every user when the package is configured and disabled when it goes.
set(OV_DEBIAN_DIR ${CMAKE_BINARY_DIR}/debian-control)
file(WRITE ${OV_DEBIAN_DIR}/conffiles "/etc/xdg/autostart/orvo-vigilor-host.desktop\n")
file(
  WRITE ${OV_DEBIAN_DIR}/postinst
  "#!/bin/sh\nset -e\n"
  "if [ \"$1\" = configure ] && command -v systemctl >/dev/null 2>&1; then\n"
  "  systemctl --global enable vigilor-service.service >/dev/null 2>&1 || true\n"
  "fi\n")
file(
  WRITE ${OV_DEBIAN_DIR}/prerm
  "#!/bin/sh\nset -e\n"
  "if [ \"$1\" = remove ] && command -v systemctl >/dev/null 2>&1; then\n"
  "  systemctl --global disable vigilor-service.service >/dev/null 2>&1 || true\n"
  "fi\n")
file(CHMOD ${OV_DEBIAN_DIR}/postinst ${OV_DEBIAN_DIR}/prerm PERMISSIONS OWNER_READ OWNER_WRITE
     OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${OV_DEBIAN_DIR}/conffiles ${OV_DEBIAN_DIR}/postinst
                                       ${OV_DEBIAN_DIR}/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
