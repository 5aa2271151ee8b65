# toolbox_library(name [RECURSE] DEPS ...): a static library of the .cpp files in the current folder.
function(toolbox_library name)
  cmake_parse_arguments(A "RECURSE" "" "DEPS;INCLUDES" ${ARGN})
  if(A_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated ${A_INCLUDES})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated ${A_INCLUDES})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# toolbox_embed(target symbol file): compiles `file` into `target` as bytes; read it with
# TOOLBOX_EMBEDDED(symbol) from "platform/embedded.h" (a std::string_view, not zero-terminated).
function(toolbox_embed target symbol file)
  get_filename_component(abs ${file} ABSOLUTE)
  set(out ${CMAKE_BINARY_DIR}/generated/embed_${symbol}.cpp)
  file(WRITE ${out}.in
"// generated: ${abs}\n#include <cstddef>\n\
__asm__(\".section .rodata\\n.balign 16\\n.global toolbox_embed_${symbol}\\ntoolbox_embed_${symbol}:\\n.incbin \\\"${abs}\\\"\\n.global toolbox_embed_${symbol}_end\\ntoolbox_embed_${symbol}_end:\\n.byte 0\\n.previous\\n\");\n")
  configure_file(${out}.in ${out} COPYONLY)
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${abs})
endfunction()

# toolbox_test(name DEPS ... [ENV ...] [LOCK resource]): one GoogleTest binary of every .cpp in the
# current test folder. Tests sharing a LOCK (e.g. "x11": the one Xvfb display) never run at once.
function(toolbox_test name)
  cmake_parse_arguments(A "" "LOCK" "DEPS;ENV" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    TOOLBOX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    TOOLBOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TOOLBOX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  set(lock)
  if(A_LOCK)
    set(lock RESOURCE_LOCK ${A_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${lock})
  if(A_ENV)
    # Passed through gtest_discover_tests a list loses all but its first item; this file, read after
    # the discovered tests, gives them the whole environment.
    set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
    file(WRITE ${env_file} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
      "    ENVIRONMENT \"QT_QPA_PLATFORM=offscreen;${A_ENV}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
  endif()
endfunction()
