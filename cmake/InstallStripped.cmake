# Run by `cmake --install`. orbx_install_stripped(<built module> <objcopy>): the module into the
# prefix's bin/ without its debug sections, which go into <module>.debug beside it; the module
# carries a link to that file (its name and checksum), by which a debugger finds it. Nothing is
# built again: what ships is the file the tests ran, less its debug sections.

# The little-endian 32-bit value at offset in file.
function(orbx_read_u32 file offset out)
  file(READ "${file}" hex OFFSET ${offset} LIMIT 4 HEX)
  string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" hex "${hex}")
  math(EXPR value "0x${hex}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

function(orbx_install_stripped built objcopy)
  get_filename_component(name "${built}" NAME)
  set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
  file(MAKE_DIRECTORY "${bin}")
  message(STATUS "Installing: ${bin}/${name} (debug sections in ${name}.debug)")
  # objcopy stamps the PE header of a file it writes with the time of the copy unless
  # SOURCE_DATE_EPOCH names one: the module keeps the stamp of its link, by which debuggers and
  # symbol stores tell one build from another. It follows the signature at the offset that
  # byte 0x3c gives, after the machine and the section count.
  orbx_read_u32("${built}" 60 pe_header)
  math(EXPR stamp_offset "${pe_header} + 8")
  orbx_read_u32("${built}" ${stamp_offset} stamp)
  set(copy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${stamp} "${objcopy}")
  execute_process(COMMAND ${copy} --only-keep-debug "${built}" "${bin}/${name}.debug"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${copy} --strip-debug "--add-gnu-debuglink=${bin}/${name}.debug" "${built}" "${bin}/${name}"
    COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${bin}/${name}" "${bin}/${name}.debug")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
