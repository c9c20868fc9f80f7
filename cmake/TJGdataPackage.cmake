# Install rules of the TJGdata package, in the component "TJGdata":
#   include/TJGdata/           the public headers
#   lib/                       libTJGdata.a and the internal libraries it needs
#   lib/cmake/TJGdata/         TJGdataConfig.cmake, its version file and the exported targets:
#                              find_package(TJGdata 1) gives TJGdata::TJGdata
#   lib/pkgconfig/TJGdata.pc   the same for pkg-config
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TJGDATA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/TJGdata)
install(TARGETS TJGdata k715_myfunc k715_platform k715_platform_base
        EXPORT TJGdataTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT TJGdata
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT TJGdata)
install(EXPORT TJGdataTargets NAMESPACE TJGdata:: DESTINATION ${TJGDATA_CMAKE_DIR}
        COMPONENT TJGdata)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TJGdataConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/TJGdataConfig.cmake
                              INSTALL_DESTINATION ${TJGDATA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TJGdataConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TJGdataConfig.cmake
              ${PROJECT_BINARY_DIR}/TJGdataConfigVersion.cmake
        DESTINATION ${TJGDATA_CMAKE_DIR} COMPONENT TJGdata)

# pkg-config: the libraries are static, so Libs names all of them and what they need of the system.
if(WIN32)
  set(TJGDATA_PC_SYSTEM_LIBS "-lcomctl32 -limm32")
else()
  set(TJGDATA_PC_SYSTEM_LIBS "-pthread")
  foreach(lib IN LISTS CMAKE_DL_LIBS)
    string(APPEND TJGDATA_PC_SYSTEM_LIBS " -l${lib}")
  endforeach()
endif()
# The prefix is found from the .pc file's own folder, so that "cmake --install --prefix" may choose it.
set(TJGDATA_PC_PREFIX "\${pcfiledir}")
string(REPLACE "/" ";" pc_dir_parts "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
foreach(part IN LISTS pc_dir_parts)
  string(APPEND TJGDATA_PC_PREFIX "/..")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/TJGdata.pc.in ${PROJECT_BINARY_DIR}/TJGdata.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/TJGdata.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT TJGdata)
