# Where the Linux program's files go, under any prefix (/usr, /usr/local, ~/.local),
# and the Debian package made of them. Included by src/program/CMakeLists.txt, where
# the target orvane is defined (orvane_qt in src/platform/linux/qt/).
#
#   <prefix>/bin/orvane                                   the program
#   <prefix>/lib/orvane/modules/liborvane_qt.so           its Qt module, found from bin/
#   <prefix>/share/applications/orvane.desktop            the launcher
#   <prefix>/share/applications/orvane-merge.desktop      "Open with" entry: all the
#                                                         files, one PDF (--merge)
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/orvane.png  the icon, 16 to 256 px
#   <prefix>/share/man/man1/orvane.1.gz                   the manual page, English
#   <prefix>/share/man/ja/man1/orvane.1.gz                the manual page, Japanese
#   <prefix>/share/doc/orvane/                            copyright, changelog
#   <prefix>/share/orvane/pdfa-output-intent.ps           a PDF/A's output intent, found
#                                                         from bin/ as ../share/orvane
#
# The module's folder is fixed as lib/orvane/modules (not the multiarch library folder):
# the program looks for it at ../lib/orvane/modules from its own folder
# (toolkit_module.cpp). Not lib/orvane itself: CPack takes a shared object in
# lib/<folder>/ for a system library and has the package run ldconfig for it, which a
# private module needs not (lintian: maintscript-calls-ldconfig).

set(orvane_packaging ${PROJECT_SOURCE_DIR}/packaging/linux)

install(TARGETS orvane RUNTIME DESTINATION bin)
install(TARGETS orvane_qt LIBRARY DESTINATION lib/orvane/modules)
install(FILES ${orvane_packaging}/orvane.desktop ${orvane_packaging}/orvane-merge.desktop
        DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/pdfa-output-intent.ps DESTINATION share/orvane)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/hicolor/${size}x${size}/apps/orvane.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages and changelogs are installed compressed, as Debian's policy asks
# (gzip -9n: no name or time stamp inside, so the package builds the same each time).
set(orvane_compressed ${CMAKE_CURRENT_BINARY_DIR}/compressed)
function(orvane_gzip source target)
  add_custom_command(OUTPUT ${orvane_compressed}/${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${orvane_compressed}
    COMMAND gzip -9n -c ${source} > ${orvane_compressed}/${target}
    DEPENDS ${source} VERBATIM)
endfunction()
orvane_gzip(${orvane_packaging}/orvane.1 orvane.1.gz)
orvane_gzip(${orvane_packaging}/orvane.ja.1 orvane.ja.1.gz)
orvane_gzip(${orvane_packaging}/changelog changelog.gz)
add_custom_target(orvane_compressed_docs ALL DEPENDS
  ${orvane_compressed}/orvane.1.gz ${orvane_compressed}/orvane.ja.1.gz ${orvane_compressed}/changelog.gz)
install(FILES ${orvane_compressed}/orvane.1.gz DESTINATION share/man/man1)
install(FILES ${orvane_compressed}/orvane.ja.1.gz DESTINATION share/man/ja/man1 RENAME orvane.1.gz)
install(FILES ${orvane_packaging}/copyright ${orvane_compressed}/changelog.gz DESTINATION share/doc/orvane)

# --- the Debian package: cpack -G DEB in the build folder ---------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvane developers <orvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PostScript to PDF drop tool with a Japanese interface")
set(CPACK_PACKAGE_DESCRIPTION "Orvane turns a PostScript file into a PDF with Ghostscript. Drop a
PostScript file on its launcher (or give it on the command line): it runs
Ghostscript, waits for it, and then does what the settings ask for: open
the PDF, copy the Ghostscript command line to the clipboard, move the
PostScript file to the trash, open the output folder. Started without a
file, it shows its settings window. With --merge (or its own entry in the
Open with menu) it joins several files into one PDF, a bookmark for each.
The interface is in Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # orvane_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/orvane/")
# The libraries the program and its module link (Qt 6 Widgets, libc, ...), read from
# the binaries by dpkg-shlibdeps; then what it starts or loads without linking it:
# Ghostscript (gs), Qt's X11 platform plugin, and the clipboard keeper that holds the
# copied command after the program ends (xclip on X11, wl-copy on Wayland).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ghostscript, qt6-qpa-plugins, xclip | wl-clipboard")
# Qt on a Wayland session, Qt's own dialogs in Japanese, the Japanese fonts (Gothic for
# the windows and for Ghostscript; Mincho, which Debian's Ghostscript takes for Japanese
# printers' Ryumin-Light and HeiseiMin-W3 and which nothing else pulls in), both
# clipboard keepers for a desktop that has both kinds of session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, qt6-translations-l10n, fonts-ipafont-gothic, fonts-ipafont-mincho | fonts-japanese-mincho, xclip, wl-clipboard")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
