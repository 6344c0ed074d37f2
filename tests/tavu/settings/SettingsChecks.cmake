# The settings files judged on Linux: tavu_tests writes them into the build folder, then the
# check reads them with xmllint and jq.
set(settings_out ${CMAKE_BINARY_DIR}/settings-files)
add_test(NAME tavu.SettingsFiles.write
  COMMAND tavu_tests --gtest_filter=XmlValueStoreTest.WritesTheDocumentedExample:XmlValueStoreTest.NamesAreEncodedIntoValidXmlNames:JsonValueStoreTest.WritesTheExampleAsOneObjectInKeyOrder:RegistryValueStoreTest.ValueTypesAsWindowsStoresThem
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(tavu.SettingsFiles.write PROPERTIES
  ENVIRONMENT "ORBX_SETTINGS_OUT=${settings_out}" FIXTURES_SETUP tavu_settings_files)
add_test(NAME tavu.SettingsFiles.check
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/settings/check_settings_files.sh ${settings_out})
set_tests_properties(tavu.SettingsFiles.check PROPERTIES
  FIXTURES_REQUIRED tavu_settings_files SKIP_RETURN_CODE 77)
add_test(NAME tavu.SettingsFiles.registry
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/settings/check_registry.sh ${CMAKE_BINARY_DIR}/wineprefix)
set_tests_properties(tavu.SettingsFiles.registry PROPERTIES
  FIXTURES_REQUIRED tavu_settings_files SKIP_RETURN_CODE 77)
