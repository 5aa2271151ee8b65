# toolbox_npm_ci(pin_dir work_dir stamp_var): installs the npm packages pinned by
# pin_dir/package.json and package-lock.json into work_dir/node_modules at build time (npm ci,
# no install scripts). stamp_var receives the stamp file that rules using the packages depend on.
find_program(NPM_EXECUTABLE npm REQUIRED)
function(toolbox_npm_ci pin_dir work_dir stamp_var)
  file(MAKE_DIRECTORY ${work_dir})
  add_custom_command(OUTPUT ${work_dir}/installed.stamp
    COMMAND ${CMAKE_COMMAND} -E copy ${pin_dir}/package.json ${pin_dir}/package-lock.json ${work_dir}
    COMMAND ${NPM_EXECUTABLE} ci --ignore-scripts --no-audit --no-fund --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch ${work_dir}/installed.stamp
    WORKING_DIRECTORY ${work_dir}
    DEPENDS ${pin_dir}/package.json ${pin_dir}/package-lock.json
    COMMENT "Installing the npm packages pinned in ${pin_dir}")
  set(${stamp_var} ${work_dir}/installed.stamp PARENT_SCOPE)
endfunction()
