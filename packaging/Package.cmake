# Installing and packaging: `cmake --install` lays the programs, the skin engine, the desktop
# entry, icons, AppStream metadata, manual pages and documents out under the prefix, and CPack
# makes a Debian package of that (scripts/package).
include(${CMAKE_CURRENT_LIST_DIR}/Layout.cmake)

set(packaging_source ${CMAKE_CURRENT_LIST_DIR})
set(packaging_build ${PROJECT_BINARY_DIR}/packaging)
set(TARVOLIN_APP_ID org.tarvolin.Tarvolin)
set(TARVOLIN_MAINTAINER "Tarvolin maintainers <maintainers@users.noreply.c-seed-c743975e.example>")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The changelog's newest entry names the version the package is built as; a bump of one without
# the other would ship a changelog that contradicts the package.
file(STRINGS ${packaging_source}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^tarvolin \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()

# Programs. The command-line front end is installed when this tree builds it.
set(programs tarvolin tarvolin-demo-site)
if(TARGET tarvolin-cli)
  list(APPEND programs tarvolin-cli)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tarvolin-cli)
  # Where bash-completion looks for a command's completion when it is first used.
  install(FILES ${packaging_source}/completion/tarvolin-cli
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()
# Everything the package holds, for a packaging build that skips the tests and benchmarks.
add_custom_target(package_contents DEPENDS ${programs} skinengine packaging_files)

# The skin engine, under the name the program loads it by, in the package's own library folder:
# an installed program cannot write it beside itself.
install(FILES $<TARGET_FILE:skinengine> DESTINATION ${TARVOLIN_PRIVATE_LIBDIR} RENAME hrttp.dll)

# Desktop integration.
install(FILES ${packaging_source}/tarvolin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_source}/icons/tarvolin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${packaging_source}/icons/tarvolin-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tarvolin.png)
endforeach()
configure_file(${packaging_source}/${TARVOLIN_APP_ID}.metainfo.xml.in
               ${packaging_build}/${TARVOLIN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging_build}/${TARVOLIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages from scdoc sources, and the changelog, compressed as Debian wants them.
find_program(SCDOC_PROGRAM scdoc)
find_program(GZIP_PROGRAM gzip REQUIRED)
set(packaging_outputs)
if(SCDOC_PROGRAM)
  foreach(page tarvolin tarvolin-cli tarvolin-demo-site)
    set(output ${packaging_build}/man/${page}.1.gz)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_build}/man
      COMMAND sh -c "'${SCDOC_PROGRAM}' < '${packaging_source}/man/${page}.1.scd' | '${GZIP_PROGRAM}' -9n > '${output}'"
      DEPENDS ${packaging_source}/man/${page}.1.scd
      COMMENT "Manual page ${page}(1)"
      VERBATIM)
    list(APPEND packaging_outputs ${output})
    if(page STREQUAL "tarvolin-cli" AND NOT TARGET tarvolin-cli)
      continue()
    endif()
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
else()
  message(WARNING "scdoc not found: the manual pages are neither built nor installed")
endif()
set(changelog_output ${packaging_build}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_output}
  COMMAND sh -c "'${GZIP_PROGRAM}' -9nc '${packaging_source}/changelog' > '${changelog_output}'"
  DEPENDS ${packaging_source}/changelog
  VERBATIM)
list(APPEND packaging_outputs ${changelog_output})
add_custom_target(packaging_files ALL DEPENDS ${packaging_outputs})
install(FILES ${packaging_source}/copyright ${changelog_output}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvolin)

# Quick checks of the sources the package installs; the validators come with scripts/setup.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  add_test(NAME packaging.desktop_entry COMMAND ${DESKTOP_FILE_VALIDATE} ${packaging_source}/tarvolin.desktop)
  set_tests_properties(packaging.desktop_entry PROPERTIES FAIL_REGULAR_EXPRESSION "error:")
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  add_test(NAME packaging.metainfo
           COMMAND ${APPSTREAMCLI} validate --no-net ${packaging_build}/${TARVOLIN_APP_ID}.metainfo.xml)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvolin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TARVOLIN_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "Tarvolin maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "harvest company contact records from a directory site")
# CPack puts the summary first and indents this text, writing an empty line as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tarvolin searches a business-to-business company directory for a keyword,
walks every result page, follows each company link and lists one row per
company: company name, contact person, telephone, mobile, fax, e-mail and
address. Runs can be paused, continued and stopped; the list is exported to
spreadsheet files by hand or every few result pages, and every listed row is
kept on disk.

The package holds the window program, the command-line front end on the
same core, and a small directory site to try them on.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs Qt's X11 platform plugin, which no binary links, Qt's own translations for its
# dialogs, and a CJK font: without one every Chinese label is a row of empty boxes, so the font is a
# dependency, not a recommendation. libcurl is loaded when first needed, so no binary names it and
# shlibdeps cannot find it. QtKeychain is linked (shlibdeps finds it too); named so that the
# secret store's part is plain to see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk, libcurl4, libqt6keychain1")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
