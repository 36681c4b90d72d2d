# The Debian package, built by CPack: `cmake --build build --target deb`
# writes build/package/barcode-label_<version>_<arch>.deb.
#
# Debian's archive already has a package named barcode (GNU barcode, which
# glabels depends on), so ours, its program folder, its menu entry and the
# window's command are called barcode-label, a name no Debian package uses;
# barcode-cli keeps its name, which none uses either.
#
# It installs the program folder as the build puts it together (both
# executables, the zint link, template/, ico/, help/, the factory config.mdb)
# under /usr/lib/barcode-label, links barcode-label (the window) and
# barcode-cli into /usr/bin, and adds the menu entry, its icon, the manual
# pages and the Debian documents. The marker file makes the installed program
# keep its settings per user (platform/ProgramFolder.h), root included.

# The package holds the program folder and its documents only: installing
# (and so packaging) need not build every test and benchmark first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(BARCODE_PACKAGE_NAME barcode-label)
# Who builds the package names themself the Debian way (DEBFULLNAME and
# DEBEMAIL, as dch reads them) or with -DBARCODE_PACKAGE_MAINTAINER=.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(_maintainer "barcode-label developers <barcode-label@users.noreply.invalid>")
endif()
set(BARCODE_PACKAGE_MAINTAINER "${_maintainer}" CACHE STRING "Maintainer field of the Debian package")
set(BARCODE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(_pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(_pkg_gen ${CMAKE_BINARY_DIR}/packaging)
set(_libdir lib/${BARCODE_PACKAGE_NAME})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(_file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Links as the package carries them: relative, so they point into the
# package's own tree wherever it is unpacked.
file(MAKE_DIRECTORY ${_pkg_gen}/links)
# The window's executable keeps its build name inside the program folder; on
# the PATH it is the package's name.
file(CREATE_LINK ../${_libdir}/barcode ${_pkg_gen}/links/${BARCODE_PACKAGE_NAME} SYMBOLIC)
file(CREATE_LINK ../${_libdir}/barcode-cli ${_pkg_gen}/links/barcode-cli SYMBOLIC)
file(CREATE_LINK ../../bin/zint ${_pkg_gen}/links/zint SYMBOLIC)

# Documents: the changelog and the manual pages compressed the Debian way
# (best compression, no name or time stamp in the header).
configure_file(${_pkg_src}/changelog.in ${_pkg_gen}/changelog @ONLY)
configure_file(${_pkg_src}/barcode-label.1 ${_pkg_gen}/barcode-label.1 @ONLY)
configure_file(${_pkg_src}/barcode-cli.1 ${_pkg_gen}/barcode-cli.1 @ONLY)
set(_compressed)
foreach(_doc changelog barcode-label.1 barcode-cli.1)
  add_custom_command(
    OUTPUT ${_pkg_gen}/${_doc}.gz
    COMMAND gzip -9nc ${_pkg_gen}/${_doc} > ${_pkg_gen}/${_doc}.gz
    DEPENDS ${_pkg_gen}/${_doc}
    VERBATIM)
  list(APPEND _compressed ${_pkg_gen}/${_doc}.gz)
endforeach()
add_custom_target(package_documents ALL DEPENDS ${_compressed})

# Relocations made read-only before the programs start.
foreach(_prog barcode barcode-cli)
  target_link_options(${_prog} PRIVATE LINKER:-z,relro,-z,now)
endforeach()
install(TARGETS barcode barcode-cli RUNTIME DESTINATION ${_libdir})
install(FILES ${BARCODE_PROGRAM_DIR}/config.mdb ${_pkg_src}/per-user-settings
        DESTINATION ${_libdir} PERMISSIONS ${_file_mode})
install(FILES ${_pkg_gen}/links/zint DESTINATION ${_libdir})
install(DIRECTORY ${BARCODE_PROGRAM_DIR}/ico ${BARCODE_PROGRAM_DIR}/template ${BARCODE_PROGRAM_DIR}/help
        DESTINATION ${_libdir} FILE_PERMISSIONS ${_file_mode})
install(FILES ${_pkg_gen}/links/${BARCODE_PACKAGE_NAME} ${_pkg_gen}/links/barcode-cli DESTINATION bin)
install(FILES ${_pkg_src}/barcode-label.desktop DESTINATION share/applications PERMISSIONS ${_file_mode})
foreach(_size 16 32 64 128 256)
  install(FILES ${_pkg_src}/icons/barcode-label-${_size}.png
          DESTINATION share/icons/hicolor/${_size}x${_size}/apps RENAME barcode-label.png PERMISSIONS ${_file_mode})
endforeach()
# The copyright file names the licence, whose text Debian ships in
# /usr/share/common-licenses; the package carries no second copy.
install(FILES ${_pkg_src}/copyright ${_pkg_gen}/changelog.gz
        DESTINATION share/doc/${BARCODE_PACKAGE_NAME} PERMISSIONS ${_file_mode})
install(FILES ${_pkg_gen}/barcode-label.1.gz ${_pkg_gen}/barcode-cli.1.gz
        DESTINATION share/man/man1 PERMISSIONS ${_file_mode})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${BARCODE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${BARCODE_PACKAGE_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${BARCODE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BARCODE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Libraries from the binaries; then what they start or load by name: the
# zint program for EPS/SVG/PCX, Qt's window-system plugins, and the fonts of
# the default design (Arial's metric twin and 黑体).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zint, qt6-qpa-plugins, fonts-liberation, fonts-wqy-zenhei")
# Printing needs a spooler; Qt's own buttons and dialogs speak Chinese with
# its translations; documents, folders and web pages open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, qt6-translations-l10n, xdg-utils")
# This program was once packaged as barcode 6.x, and that package shipped
# /usr/bin/barcode-cli and its manual page too: the new one takes those files
# over and makes apt remove the old package. GNU barcode, the archive's
# barcode, is 0.99 and stays untouched; a relation cannot bound a version from
# both sides in one clause (two clauses would each break on their own, and
# "<< 7" alone catches GNU's), so the lower bound alone says "ours".
set(CPACK_DEBIAN_PACKAGE_BREAKS "barcode (>= 6~)")
set(CPACK_DEBIAN_PACKAGE_REPLACES "barcode (>= 6~)")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop tool to design and print barcode labels")
# CPack puts the summary first and indents this text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A desktop tool for small shops and warehouses, with a Chinese interface.
It designs a label around a barcode (title line, symbol, human-readable
text, margins, bar colour), checks the data against the rules of nineteen
code types (EAN-13, UPC-A/E, ISBN, ITF-14, GS1-128, Code 128, Code 39,
PDF417, ...), saves labels as pictures, prints them through CUPS on roll
label printers or A4 sheets, and makes whole batches from a counter, a
workbook or text files.

The window starts as barcode-label; barcode-cli makes the same labels and
batches from the command line.")
include(CPack)

# `deb`: the package from what the program folder holds now.
add_custom_target(deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Writing the Debian package into ${BARCODE_PACKAGE_DIR}"
  VERBATIM)
foreach(_t program package_documents)
  add_dependencies(deb ${_t})
endforeach()
