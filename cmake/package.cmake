# The Debian package (./kuoppala.sh deb, which configures a build directory of its own with
# -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games, Debian's place for games, and runs
# cpack): everything `cmake --install` installs, with the run-time dependencies computed by
# dpkg-shlibdeps from the programs' own libraries, the copyright file that names the embedded
# console font's licence and the changelog Debian asks for. The package has no maintainer
# scripts: the users' own Kuoppala directories are theirs, and removing the package leaves
# them alone.
# The project has no mail address yet: the default is a local placeholder (.invalid is the
# name reserved for addresses that reach nobody).
set(KUOPPALA_MAINTAINER "Kuoppala developers (placeholder address) <kuoppala@localhost.invalid>"
    CACHE STRING "Name <address> of whoever answers for the Debian package")

set(kuoppala_package_dir ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${kuoppala_package_dir})
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${kuoppala_package_dir}/changelog
               @ONLY)
add_custom_command(
  OUTPUT ${kuoppala_package_dir}/changelog.gz
  COMMAND gzip -9 -n -c ${kuoppala_package_dir}/changelog > ${kuoppala_package_dir}/changelog.gz
  DEPENDS ${kuoppala_package_dir}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(package_files ALL DEPENDS ${kuoppala_package_dir}/changelog.gz)
add_dependencies(installation package_files)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${kuoppala_package_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kuoppala)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${KUOPPALA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mini-golf for one to nine players on one computer")
set(CPACK_PACKAGE_DESCRIPTION
    "Kuoppala is a mini-golf game for one to nine players taking turns at
one keyboard and mouse. Every course is a picture in sixteen colours,
and the colour under the ball is what it rolls on: walls send it back,
water sends it to the start, the hole ends the turn. Eighteen courses in
two rounds of nine come with the game; the editor vallimo draws new courses and puts course
lists together, and tarkistin checks whether a course can be played.
The programs' texts are Finnish.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(KUOPPALA_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KUOPPALA_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
