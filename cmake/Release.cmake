# The release for users: `cmake --build --preset mingw --target package` makes
# k715-<version>-win64.zip (CPack's ZIP generator) with a SHA-256 checksum file beside it, in the
# build folder. The zip holds one folder of that name with k715.exe and the user's guides, in
# Japanese and in English; the version is the project's, as in k715.exe's version resource.
#
# The mingw preset builds optimised (RelWithDebInfo), so that the k715.exe of the zip is the one
# that the tests under Wine ran, without its symbols.
#
# What goes into the zip is the install component "release" and nothing else, so that install
# rules of other components (the library's headers, say) stay out of it. The component is left
# out of a plain `cmake --install`, which installs k715.exe once, into bin/ with the library.

set(K715_RELEASE_NAME "k715-${PROJECT_VERSION}-win64")
set(K715_RELEASE_GUIDES k715-guide-ja.txt k715-guide-en.txt)

# The guides carry the version. Their sources are UTF-8 with a byte-order mark and CR LF (kept
# byte for byte by git, see .gitattributes); configure_file passes the mark through and writes
# CR LF again.
foreach(guide IN LISTS K715_RELEASE_GUIDES)
  configure_file(${PROJECT_SOURCE_DIR}/docs/release/${guide}.in
                 ${PROJECT_BINARY_DIR}/release/${guide} @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/release/${guide} DESTINATION . COMPONENT release
          EXCLUDE_FROM_ALL)
endforeach()
install(TARGETS k715 RUNTIME DESTINATION . COMPONENT release EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME k715)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${K715_RELEASE_NAME})
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};release;/")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)  # k715.exe without its debugging symbols
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
