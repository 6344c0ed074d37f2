# Modules whose resources the shell tests read: version resources made by windres and, when
# icotool is there, a module with an icon resource made from the committed PNG. They land
# beside the test program.
set(fixtures ${CMAKE_CURRENT_SOURCE_DIR}/shell/fixtures)
foreach(module versioned secondTranslation unterminated)
  add_library(tavu_${module} MODULE ${fixtures}/${module}.rc ${fixtures}/stub.c)
  set_target_properties(tavu_${module} PROPERTIES PREFIX "")
  if(TARGET tavu_tests)
    add_dependencies(tavu_tests tavu_${module})
  endif()
endforeach()

find_program(ICOTOOL icotool)
if(ICOTOOL)
  set(icon_out ${CMAKE_CURRENT_BINARY_DIR}/shell-fixtures)
  add_custom_command(OUTPUT ${icon_out}/icon32.ico
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_out}
    COMMAND ${ICOTOOL} -c -o ${icon_out}/icon32.ico ${fixtures}/icon32.png
    COMMAND ${CMAKE_COMMAND} -E copy ${icon_out}/icon32.ico ${CMAKE_BINARY_DIR}/bin/icon32.ico
    DEPENDS ${fixtures}/icon32.png)
  add_custom_target(tavu_icon_file DEPENDS ${icon_out}/icon32.ico)
  add_library(tavu_withIcon MODULE ${fixtures}/withIcon.rc ${fixtures}/stub.c)
  set_target_properties(tavu_withIcon PROPERTIES PREFIX "")
  set_source_files_properties(${fixtures}/withIcon.rc PROPERTIES OBJECT_DEPENDS ${icon_out}/icon32.ico)
  target_include_directories(tavu_withIcon PRIVATE ${icon_out})
  add_dependencies(tavu_withIcon tavu_icon_file)
  if(TARGET tavu_tests)
    add_dependencies(tavu_tests tavu_withIcon)
  endif()
else()
  message(STATUS "icotool not found: the icon-file tests skip themselves")
endif()

# The processor as CPUID tells it under Wine, compared on Linux with /proc/cpuinfo.
set(cpu_out ${CMAKE_BINARY_DIR}/processor.txt)
add_test(NAME tavu.Processor.write
  COMMAND tavu_tests --gtest_filter=ProcessorInformationTest.TheRunningProcessorForTheLinuxCheck
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(tavu.Processor.write PROPERTIES
  ENVIRONMENT "ORBX_CPU_OUT=${cpu_out}" FIXTURES_SETUP tavu_processor)
add_test(NAME tavu.Processor.check
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/shell/check_processor.sh ${cpu_out})
set_tests_properties(tavu.Processor.check PROPERTIES
  FIXTURES_REQUIRED tavu_processor SKIP_RETURN_CODE 77)
