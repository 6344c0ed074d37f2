cmake_minimum_required(VERSION 3.25)
# Run as a CTest test: what a host compiles against stands on its own.
# - include/orbx includes only include/orbx, the C and C++ standard headers and the
#   Windows headers, so an installed copy needs nothing of the source tree;
# - every name that DEF_FILE exports is declared in exactly one include/orbx header, so a
#   program that declares the exports as include/orbx does links against the import library;
# - orbx/orbx.h includes every other public header, so that it is all a host needs;
# - orbx-host (host/) includes only include/orbx and its own files and compiles no source of
#   the library, so it is built as any outside host would be.
# Input: SOURCE_DIR, DEF_FILE.
set(public ${SOURCE_DIR}/include/orbx)
set(standard
  algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes climits
  cmath compare concepts cstdarg cstddef cstdint cstdio cstdlib cstring ctime cwchar cwctype exception
  functional initializer_list iterator limits map memory mutex new optional ratio set span string
  string_view system_error tuple type_traits typeinfo utility variant vector
  assert.h stddef.h stdint.h string.h wchar.h)
set(windows windows.h windef.h minwindef.h winbase.h winnt.h winerror.h wtypes.h basetyps.h objbase.h
  unknwn.h guiddef.h)
set(problems "")

file(GLOB headers ${public}/*.h)
foreach(file ${headers})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "\"([^\"]+)\"")
      set(name ${CMAKE_MATCH_1})
      if(NOT name MATCHES "^orbx/[A-Za-z0-9_]+\\.h$" OR NOT EXISTS ${SOURCE_DIR}/include/${name})
        string(APPEND problems "  ${rel}: includes \"${name}\", which is not in include/orbx\n")
      endif()
    elseif(line MATCHES "<([^>]+)>")
      string(TOLOWER "${CMAKE_MATCH_1}" name)
      if(NOT name IN_LIST standard AND NOT name IN_LIST windows)
        string(APPEND problems "  ${rel}: includes <${CMAKE_MATCH_1}>, neither a standard nor a Windows header\n")
      endif()
    endif()
  endforeach()
endforeach()

file(STRINGS ${public}/orbx.h umbrella REGEX "^[ \t]*#[ \t]*include")
foreach(file ${headers})
  get_filename_component(name ${file} NAME)
  # The macro guard has no include guard on purpose: the headers that need it include it.
  if(NOT name STREQUAL "orbx.h" AND NOT name STREQUAL "Win32MacroGuard.h")
    string(REGEX MATCH "\"orbx/${name}\"" found "${umbrella}")
    if(NOT found)
      string(APPEND problems "  include/orbx/orbx.h: does not include orbx/${name}\n")
    endif()
  endif()
endforeach()

# The exported names, as the import library carries them (an alias or a decorated name
# is declared under the name a host calls).
file(STRINGS ${DEF_FILE} deflines)
set(in_exports FALSE)
foreach(line ${deflines})
  if(line MATCHES "^EXPORTS")
    set(in_exports TRUE)
  elseif(in_exports AND line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)")
    set(export ${CMAKE_MATCH_1})
    set(declared "")
    foreach(file ${headers})
      file(STRINGS ${file} hits REGEX "^[^/]*[ *]${export}[ \t]*\\(")
      if(hits)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
        list(APPEND declared ${rel})
      endif()
    endforeach()
    list(LENGTH declared count)
    if(NOT count EQUAL 1)
      string(APPEND problems "  ${export}: declared in ${count} public headers (${declared}), not in one\n")
    endif()
  endif()
endforeach()

file(GLOB_RECURSE host_files ${SOURCE_DIR}/host/*.h ${SOURCE_DIR}/host/*.cpp)
foreach(file ${host_files})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
    set(name ${CMAKE_MATCH_1})
    if(NOT name MATCHES "^(orbx|host)/")
      string(APPEND problems "  ${rel}: includes \"${name}\", a header of the library's own\n")
    endif()
  endforeach()
endforeach()
file(STRINGS ${SOURCE_DIR}/host/CMakeLists.txt lines REGEX "CMAKE_SOURCE_DIR}/[A-Za-z0-9_]+/[^ )]*\\.(cpp|c)")
foreach(line ${lines})
  string(STRIP "${line}" line)
  string(APPEND problems "  host/CMakeLists.txt: compiles a source of the library: ${line}\n")
endforeach()

if(problems)
  message(FATAL_ERROR "Public surface:\n${problems}")
endif()
