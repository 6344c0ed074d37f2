# PCRE 8.39 and TinyXML 2.6.2 come from Debian's source packages (scripts/setup.sh fetches
# them into third_party/); we build them here with the cross compiler as static libraries.
set(THIRD_PARTY_DIR ${CMAKE_SOURCE_DIR}/third_party)

file(GLOB pcre_dirs LIST_DIRECTORIES true ${THIRD_PARTY_DIR}/pcre3-8.39*)
list(GET pcre_dirs 0 PCRE_SRC)
if(NOT PCRE_SRC OR NOT EXISTS ${PCRE_SRC}/pcre_compile.c)
  message(FATAL_ERROR "PCRE sources missing: run scripts/setup.sh")
endif()
set(pcre_gen ${CMAKE_BINARY_DIR}/pcre)
file(MAKE_DIRECTORY ${pcre_gen})
configure_file(${PCRE_SRC}/pcre.h.generic ${pcre_gen}/pcre.h COPYONLY)
configure_file(${PCRE_SRC}/pcre_chartables.c.dist ${pcre_gen}/pcre_chartables.c COPYONLY)
file(WRITE ${pcre_gen}/config.h.in [=[
/* Build settings of our PCRE: 8-bit, UTF-8 and Unicode properties, static. */
#define SUPPORT_PCRE8 1
#define SUPPORT_UTF 1
#define SUPPORT_UCP 1
#define HAVE_STDINT_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_MEMMOVE 1
#define HAVE_STRERROR 1
#define NEWLINE 10
#define LINK_SIZE 2
#define MATCH_LIMIT 10000000
#define MATCH_LIMIT_RECURSION MATCH_LIMIT
#define PARENS_NEST_LIMIT 250
#define POSIX_MALLOC_THRESHOLD 10
#define MAX_NAME_SIZE 32
#define MAX_NAME_COUNT 10000
]=])
configure_file(${pcre_gen}/config.h.in ${pcre_gen}/config.h COPYONLY)
set(pcre_sources
  pcre_byte_order.c pcre_compile.c pcre_config.c pcre_dfa_exec.c pcre_exec.c
  pcre_fullinfo.c pcre_get.c pcre_globals.c pcre_jit_compile.c pcre_maketables.c
  pcre_newline.c pcre_ord2utf8.c pcre_refcount.c pcre_string_utils.c pcre_study.c
  pcre_tables.c pcre_ucd.c pcre_valid_utf8.c pcre_version.c pcre_xclass.c)
list(TRANSFORM pcre_sources PREPEND ${PCRE_SRC}/)
add_library(pcre STATIC ${pcre_sources} ${pcre_gen}/pcre_chartables.c)
target_include_directories(pcre PUBLIC ${pcre_gen} PRIVATE ${PCRE_SRC})
target_compile_definitions(pcre PUBLIC PCRE_STATIC PRIVATE HAVE_CONFIG_H)
target_compile_options(pcre PRIVATE -w)

file(GLOB tinyxml_dirs LIST_DIRECTORIES true ${THIRD_PARTY_DIR}/tinyxml-2.6.2*)
list(GET tinyxml_dirs 0 TINYXML_SRC)
if(NOT TINYXML_SRC OR NOT EXISTS ${TINYXML_SRC}/tinyxml.cpp)
  message(FATAL_ERROR "TinyXML sources missing: run scripts/setup.sh")
endif()
# Built without TIXML_USE_STL, as the library expects.
add_library(tinyxml STATIC
  ${TINYXML_SRC}/tinyxml.cpp ${TINYXML_SRC}/tinystr.cpp
  ${TINYXML_SRC}/tinyxmlerror.cpp ${TINYXML_SRC}/tinyxmlparser.cpp)
target_include_directories(tinyxml SYSTEM PUBLIC ${TINYXML_SRC})
target_compile_options(tinyxml PRIVATE -w)

# GoogleTest and GoogleMock from the sources Debian's googletest package installs.
set(GOOGLETEST_SRC /usr/src/googletest CACHE PATH "GoogleTest sources")
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GOOGLETEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
