# orbx_folder_library(<name> [DEPS ...]): a static library of every .cpp in this folder (and
# in the listed sub-folders), so that adding a class means adding its files, nothing more.
function(orbx_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  # Headers live beside their sources and are included as "<folder>/<Name>.h"; the public
  # ones, what hosts compile against, live in include/orbx and are included as "orbx/<Name>.h".
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# orbx_folder_tests(<name> LIBS ...): one GoogleTest program of every .cpp in this test folder
# and its sub-folders.
function(orbx_folder_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    orbx_add_gtest(${name} SOURCES ${sources} LIBS ${ARG_LIBS})
  endif()
endfunction()

# orbx_subsystem(<name> USES <folders...> [SUBDIRS <sub-folders...>]): one folder of the library
# above the base. Its classes are an object library, gathered with every other folder's into
# orbx.dll and into each test program (the subsystems call each other both ways through the
# manager, so no folder can be linked alone). USES names the orbx folders whose headers this
# one includes (see orbx_folder_uses).
function(orbx_subsystem name)
  cmake_parse_arguments(ARG "" "" "USES;SUBDIRS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  if(sources)
    add_library(${name} OBJECT ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
    target_link_libraries(${name} PUBLIC tavu chf regex tinyxml)
    set_property(GLOBAL APPEND PROPERTY ORBX_OBJECT_FOLDERS ${name})
  endif()
  orbx_folder_uses(${name} USES ${ARG_USES})
endfunction()

# orbx_folder_uses(<name> [USES <folders...>]): the folders whose headers <name> includes, all
# below it in ORBX_FOLDER_ORDER; build.FoldersIncludeOnlyWhatTheyUse holds the sources to it.
function(orbx_folder_uses name)
  cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
  string(REPLACE ";" "," uses "${ARG_USES}")
  set_property(GLOBAL APPEND PROPERTY ORBX_FOLDER_USES "${name}=${uses}")
endfunction()
