# The simplified <-> traditional tables of LCMapStringA, generated from ICU at build time.
add_executable(codepage_gen_chinese ${CMAKE_CURRENT_LIST_DIR}/codepage.gen.cc)
target_link_libraries(codepage_gen_chinese PRIVATE PkgConfig::ICU)
set(codepage_chinese_table ${CMAKE_BINARY_DIR}/generated/codepage_chinese.cpp)
add_custom_command(OUTPUT ${codepage_chinese_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND codepage_gen_chinese ${codepage_chinese_table}
  DEPENDS codepage_gen_chinese
  COMMENT "Generating the simplified/traditional Chinese table")
target_sources(toolbox_platform PRIVATE ${codepage_chinese_table})
