# The stream copy judged on Linux: tavu_tests copies a file through the file-system manager's
# stream fallback into the build folder, then cmp compares it with its source.
set(fileops_out ${CMAKE_BINARY_DIR}/fileops-files)
add_test(NAME tavu.FileOpsStreamCopy.write
  COMMAND tavu_tests --gtest_filter=ManagerCopyMoveTest.StreamCopyIsJudgedByCmp
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(tavu.FileOpsStreamCopy.write PROPERTIES
  ENVIRONMENT "ORBX_FILEOPS_OUT=${fileops_out}" FIXTURES_SETUP tavu_fileops_files)
add_test(NAME tavu.FileOpsStreamCopy.check
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/fileops/check_stream_copy.sh ${fileops_out})
set_tests_properties(tavu.FileOpsStreamCopy.check PROPERTIES
  FIXTURES_REQUIRED tavu_fileops_files SKIP_RETURN_CODE 77)
