# Read by cpack for each generator: the Debian package's files go under /usr, where a
# package's belong; the archives keep the paths relative, to unpack into any directory.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
endif()
