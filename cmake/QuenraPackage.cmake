# The Debian package (make package, or cpack -G DEB in the build folder):
# what cmake --install puts under /usr, with the Depends line that
# dpkg-shlibdeps computes from the programs and libraries themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Quenra developers <quenra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop media converter (Orvane Video Converter)")
set(CPACK_PACKAGE_DESCRIPTION
  "Converts and merges video and audio files to output presets, rips DVD titles,\n"
  "downloads web videos through yt-dlp and previews any item. quenra-cli does the\n"
  "same from a terminal, also for whole folders, watched folders and job lists.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries beside the programs are the package's own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# Started by name, not linked: downloading needs yt-dlp.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "yt-dlp")
set(CPACK_STRIP_FILES ON)
include(CPack)
