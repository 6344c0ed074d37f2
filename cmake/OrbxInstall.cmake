# The SDK that `cmake --install` lays out for host programs: the modules the tests ran, without
# their debug sections, the import library and the .def file it is made from, the public headers
# and a CMake package, so that a host's CMakeLists needs find_package(orbx) and
# target_link_libraries(<program> orbx::orbx) and nothing else.
include(CMakePackageConfigHelpers)

set(sdk_dir ${CMAKE_BINARY_DIR}/sdk)

# The import library is made from a copy of orbx.def rather than taken from the link: the link's
# own names every export as the .def file spells it, so a host that declares a stdcall export as
# such (ORBX_SCSISenseToString, whose symbol carries its argument bytes) finds no symbol in it.
# The copy gives each export its name alone, with the argument bytes where the DLL's own symbol
# has them; those come from the right-hand side of the entry, which the DLL's link resolves, so
# a size that no longer matches the function fails that link first. dlltool -k keeps them out of
# the names the host imports. The copy ships beside the import library, for toolchains that make
# their own from a .def file.
file(READ ${CMAKE_SOURCE_DIR}/core/orbx.def orbx_def)
string(REGEX REPLACE "([A-Za-z_][A-Za-z_0-9]*)[ \t]*=[ \t]*[A-Za-z_][A-Za-z_0-9]*(@[0-9]+)" "\\1\\2"
       import_def "${orbx_def}")
string(REGEX REPLACE "([A-Za-z_][A-Za-z_0-9]*)[ \t]*=[ \t]*[A-Za-z_][A-Za-z_0-9]*" "\\1" import_def "${import_def}")
file(WRITE ${sdk_dir}/orbx.def.new "${import_def}")
# Copied only when it changed, so that a configure alone does not remake the import library.
configure_file(${sdk_dir}/orbx.def.new ${sdk_dir}/orbx.def COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/core/orbx.def)

add_custom_command(OUTPUT ${sdk_dir}/liborbx.dll.a
  COMMAND ${CMAKE_DLLTOOL} -k -d ${sdk_dir}/orbx.def -D orbx.dll -l ${sdk_dir}/liborbx.dll.a
  DEPENDS ${sdk_dir}/orbx.def
  COMMENT "Making the import library of orbx.dll for host programs"
  VERBATIM)
add_custom_target(orbx_import_library ALL DEPENDS ${sdk_dir}/liborbx.dll.a)

# The modules go in as the tests ran them, each copied without its debug sections, which go into
# <module>.debug beside it (a debugger finds them by the link the module then carries). orbx.dll
# of the default preset is about ten times its code in debug sections, and a 32-bit host reserves
# the whole image in its address space. The tonekit variants and the WNASPI32.DLL copy serve the
# tests only.
foreach(module orbx vor_spti tonekit orbxwav)
  install(CODE "include(\"${CMAKE_SOURCE_DIR}/cmake/InstallStripped.cmake\")
orbx_install_stripped(\"$<TARGET_FILE:${module}>\" \"${CMAKE_OBJCOPY}\")")
endforeach()

install(FILES ${sdk_dir}/liborbx.dll.a ${sdk_dir}/orbx.def DESTINATION lib)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/orbx DESTINATION include)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/orbxConfig.cmake.in ${sdk_dir}/orbxConfig.cmake
  INSTALL_DESTINATION lib/cmake/orbx)
# Compatible within a minor version while the version is below 1; the check of the pointer size
# keeps a 64-bit build from taking this 32-bit DLL.
write_basic_package_version_file(${sdk_dir}/orbxConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${sdk_dir}/orbxConfig.cmake ${sdk_dir}/orbxConfigVersion.cmake DESTINATION lib/cmake/orbx)
