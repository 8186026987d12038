# What an application's build uses, the same under both ways of getting it: find_package of
# the installed package, or add_subdirectory of this repository. Both give the targets
# korvane::reader, korvane::qel-korvane and korvane::qel-korvane-inspect, and the function
# korvane_add_messages.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(korvane_reader INTERFACE)
target_include_directories(korvane_reader INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(korvane_reader INTERFACE cxx_std_17)
set_target_properties(korvane_reader PROPERTIES EXPORT_NAME reader)
add_library(korvane::reader ALIAS korvane_reader)
add_executable(korvane::qel-korvane ALIAS qel-korvane)
add_executable(korvane::qel-korvane-inspect ALIAS qel-korvane-inspect)

include(${PROJECT_SOURCE_DIR}/cmake/KorvaneAddMessages.cmake)

set(KORVANE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qel-korvane)
install(TARGETS qel-korvane qel-korvane-inspect korvane_reader
  EXPORT qel-korvaneTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/korvane
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT qel-korvaneTargets
  NAMESPACE korvane::
  DESTINATION ${KORVANE_PACKAGE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qel-korvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/qel-korvaneConfig.cmake
  INSTALL_DESTINATION ${KORVANE_PACKAGE_DIR})
# The executables run on the build machine and the reader is headers only, so the package
# serves applications of any pointer size.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qel-korvaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion
  ARCH_INDEPENDENT)
install(FILES
  ${PROJECT_BINARY_DIR}/qel-korvaneConfig.cmake
  ${PROJECT_BINARY_DIR}/qel-korvaneConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/KorvaneAddMessages.cmake
  ${PROJECT_SOURCE_DIR}/cmake/KorvaneStampDepfile.cmake
  DESTINATION ${KORVANE_PACKAGE_DIR})

# The packages a user downloads (cpack in the build tree): a .tar.gz and a .deb on Linux, a
# .zip of the Windows build. Each holds what `cmake --install` installs, with the README and
# the licence; the .deb's licence is its copyright file, where Debian keeps it.
if(KORVANE_TOP_LEVEL)
  set(KORVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/qel-korvane)
  if(WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  else()
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
            DESTINATION ${KORVANE_DOC_DIR})
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${KORVANE_DOC_DIR}
            RENAME copyright)
  endif()
  set(CPACK_PACKAGE_NAME qel-korvane)
  set(CPACK_PACKAGE_VENDOR "the qel-korvane authors")
  set(CPACK_PACKAGE_CONTACT "the qel-korvane authors")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "Converts a message sheet into a binary message file or C source include files")
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY qel-korvane)
  set(CPACK_STRIP_FILES ON)
  if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME windows-x86_64)
  else()
    set(CPACK_GENERATOR TGZ DEB)
    # The .deb installs under /usr; the archive unpacks anywhere (bin/, include/, lib/).
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/KorvaneCPackOptions.cmake)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION devel)
    # The tool links zlib when it reads spreadsheets; the rest is the C++ runtime.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
  include(CPack)
endif()
