# Where an installed copy keeps its files. The program finds its private library folder relative
# to its own, so the same build works under any prefix.
include(GNUInstallDirs)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(TARVOLIN_PRIVATE_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/tarvolin")
else()
  set(TARVOLIN_PRIVATE_LIBDIR "lib/tarvolin")
endif()
file(RELATIVE_PATH TARVOLIN_PRIVATE_LIBDIR_FROM_BINDIR
     "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${TARVOLIN_PRIVATE_LIBDIR}")
