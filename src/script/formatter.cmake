# The formatter script: the JSMin port and js_beautify releases pinned in src/data/script/formatter,
# installed from the npm registry into the build folder and joined behind our one-line head.
include(${PROJECT_SOURCE_DIR}/cmake/npm_pin.cmake)
set(formatter_data ${PROJECT_SOURCE_DIR}/src/data/script)
set(formatter_dir ${CMAKE_CURRENT_BINARY_DIR}/formatter)
toolbox_npm_ci(${formatter_data}/formatter ${formatter_dir} formatter_stamp)
set(formatter_out ${formatter_dir}/formatter.js)
add_custom_command(OUTPUT ${formatter_out}
  COMMAND ${CMAKE_COMMAND} -DMODULES=${formatter_dir}/node_modules -DHEAD=${formatter_data}/formatter_head.js
          -DOUT=${formatter_out} -P ${formatter_data}/make_formatter.cmake
  DEPENDS ${formatter_stamp} ${formatter_data}/formatter_head.js ${formatter_data}/make_formatter.cmake
  COMMENT "Joining the formatter script")
toolbox_embed(toolbox_script js_formatter_script ${formatter_out})
target_sources(toolbox_script PRIVATE ${formatter_out})
