# Where `cmake --install build --prefix PREFIX` puts things, and the helpers the
# folders use beside their targets.
#
# The programs find their libraries, help and data files relative to their own
# folder (libraries in ../lib, help in ../help, data in ../data), as they do in
# the build folder. So the install keeps that shape in one private tree:
#
#   PREFIX/lib/orvo/bin    the programs (PREFIX/bin links to those a user runs)
#   PREFIX/lib/orvo/lib    the shared libraries, found through RUNPATH $ORIGIN/../lib
#   PREFIX/lib/orvo/help   link to PREFIX/share/orvo/help
#   PREFIX/lib/orvo/data   link to PREFIX/share/orvo/data (chart/, wav/)
#   PREFIX/lib/orvo/scripts  the demo scripts, which take the programs from ../bin
#
# The links are relative, so the tree can be moved or packaged as it is.
# Included before the folders join the build, so that every target takes the
# RUNPATH below.

include(GNUInstallDirs)

set(OV_INSTALL_TREE lib/orvo)
set(OV_INSTALL_BINDIR ${OV_INSTALL_TREE}/bin)
set(OV_INSTALL_LIBDIR ${OV_INSTALL_TREE}/lib)
set(OV_INSTALL_SCRIPTDIR ${OV_INSTALL_TREE}/scripts)
set(OV_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/orvo)
set(OV_INSTALL_HELPDIR ${OV_INSTALL_DATADIR}/help)
set(OV_INSTALL_CHARTDIR ${OV_INSTALL_DATADIR}/data/chart)
set(OV_INSTALL_SOUNDDIR ${OV_INSTALL_DATADIR}/data/wav)
set(OV_INSTALL_ICONDIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(OV_INSTALL_APPDIR ${CMAKE_INSTALL_DATADIR}/applications)
set(OV_INSTALL_MAN1DIR ${CMAKE_INSTALL_MANDIR}/man1)
# systemd looks for user units of packages in PREFIX/lib/systemd/user (/usr
# and /usr/local alike).
set(OV_INSTALL_USERUNITDIR lib/systemd/user)

# Programs and libraries of the tree find the libraries beside them.
set(CMAKE_INSTALL_RPATH "\$ORIGIN/../lib")

# Relative symbolic links made in the build folder and installed as links.
set(OV_INSTALL_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)

# ov_install_link(NAME name DESTINATION dir TARGET path): installs in `dir`
# (relative to the prefix) a link `name` to `path` (also relative to the
# prefix), written relative to `dir`.
function(ov_install_link)
  cmake_parse_arguments(L "" "NAME;DESTINATION;TARGET" "" ${ARGN})
  file(RELATIVE_PATH relative /${L_DESTINATION} /${L_TARGET})
  set(link ${OV_INSTALL_LINK_DIR}/${L_DESTINATION}/${L_NAME})
  get_filename_component(folder ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${relative} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${L_DESTINATION})
endfunction()

# ov_install_command(name...): the programs `name` of the tree on the PATH,
# as links PREFIX/bin/name.
function(ov_install_command)
  foreach(name ${ARGN})
    ov_install_link(NAME ${name} DESTINATION ${CMAKE_INSTALL_BINDIR}
                    TARGET ${OV_INSTALL_BINDIR}/${name})
  endforeach()
endfunction()

# ov_install_configured(FILE template DESTINATION dir [RENAME name] [SYSCONF]):
# installs `template` with @OV_PREFIX@, @OV_BINDIR@ (the folder of the
# commands) and @OV_TREE@ (the private tree) replaced by the folders of the
# prefix given at install time, so that the installed file names the programs
# where they really are. With SYSCONF, `dir` is below the configuration
# folder: /etc for the prefix /usr, PREFIX/etc otherwise.
function(ov_install_configured)
  cmake_parse_arguments(C "SYSCONF" "FILE;DESTINATION;RENAME" "" ${ARGN})
  get_filename_component(template ${C_FILE} ABSOLUTE)
  if(NOT C_RENAME)
    get_filename_component(C_RENAME ${template} NAME)
    string(REGEX REPLACE "\\.in$" "" C_RENAME ${C_RENAME})
  endif()
  set(staged ${CMAKE_BINARY_DIR}/install-configured/${C_DESTINATION}/${C_RENAME})
  if(C_SYSCONF)
    set(base [[${ov_sysconf}]])
  else()
    set(base [[${CMAKE_INSTALL_PREFIX}]])
  endif()
  install(CODE "
    set(ov_sysconf \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}\")
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(ov_sysconf /etc)
    endif()
    set(OV_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    set(OV_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(OV_TREE \"\${CMAKE_INSTALL_PREFIX}/${OV_INSTALL_TREE}\")
    configure_file(\"${template}\" \"${staged}\" @ONLY)
    file(INSTALL DESTINATION \"${base}/${C_DESTINATION}\" TYPE FILE FILES \"${staged}\")
  ")
endfunction()

# The demo scripts, in the tree beside the programs, and `vantrel-demo`, the
# command that runs the product on the simulated printer as ./run.sh does.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/demo-env ${CMAKE_SOURCE_DIR}/scripts/run-product.sh
        DESTINATION ${OV_INSTALL_SCRIPTDIR})
ov_install_link(NAME vantrel-demo DESTINATION ${CMAKE_INSTALL_BINDIR}
                TARGET ${OV_INSTALL_SCRIPTDIR}/run-product.sh)
install(FILES ${CMAKE_SOURCE_DIR}/doc/man/vantrel-demo.1 DESTINATION ${OV_INSTALL_MAN1DIR})

# Help and data files live in share/ and are reached from the tree.
ov_install_link(NAME help DESTINATION ${OV_INSTALL_TREE} TARGET ${OV_INSTALL_HELPDIR})
ov_install_link(NAME data DESTINATION ${OV_INSTALL_TREE} TARGET ${OV_INSTALL_DATADIR}/data)
