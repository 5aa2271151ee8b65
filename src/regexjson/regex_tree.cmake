# The common-pattern tree and the code generator: the pattern database over the ODBC stand-in,
# the code templates compiled in, and "date.mdb" built from its SQL source into the run folder.
target_link_libraries(toolbox_regexjson PUBLIC toolbox_platform_odbc)
foreach(n 1 2 3 4)
  toolbox_embed(toolbox_regexjson regex_code_template_${n} ${PROJECT_SOURCE_DIR}/src/data/regexjson/regex_code_${n}.txt)
endforeach()

find_program(TOOLBOX_SQLITE3 sqlite3 REQUIRED)
set(date_mdb_sql ${PROJECT_SOURCE_DIR}/src/data/regexjson/date.sql)
set(date_mdb ${TOOLBOX_RUN_DIR}/${TOOLBOX_CONFIG_DIR_NAME}/date.mdb)
add_custom_command(OUTPUT ${date_mdb}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOOLBOX_RUN_DIR}/${TOOLBOX_CONFIG_DIR_NAME}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${date_mdb}.tmp
  COMMAND ${TOOLBOX_SQLITE3} -bail ${date_mdb}.tmp ".read ${date_mdb_sql}"
  COMMAND ${CMAKE_COMMAND} -E rename ${date_mdb}.tmp ${date_mdb}
  DEPENDS ${date_mdb_sql}
  COMMENT "Building date.mdb"
  VERBATIM)
add_custom_target(regex_pattern_database ALL DEPENDS ${date_mdb})
add_dependencies(toolbox_regexjson regex_pattern_database)
