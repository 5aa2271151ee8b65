# CryptoJS: the release pinned in src/data/codec/cryptojs, installed from the npm registry into the
# build folder and joined with the program's helpers into the three library texts of toolbox_codec.
include(${PROJECT_SOURCE_DIR}/cmake/npm_pin.cmake)
set(cryptojs_dir ${CMAKE_CURRENT_BINARY_DIR}/cryptojs)
set(cryptojs_modules ${cryptojs_dir}/node_modules/crypto-js)
toolbox_npm_ci(${PROJECT_SOURCE_DIR}/src/data/codec/cryptojs ${cryptojs_dir} cryptojs_stamp)
set(cryptojs_texts)
foreach(spec "aes;aes;AES;AES" "des;tripledes;DES;DES" "tripledes;tripledes;3DES;TripleDES")
  list(GET spec 0 sym)
  list(GET spec 1 cipher_file)
  list(GET spec 2 name)
  list(GET spec 3 cipher)
  set(out ${cryptojs_dir}/cryptojs_${sym}.js)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DMODULES=${cryptojs_modules} -DUTILS=${PROJECT_SOURCE_DIR}/src/data/codec/cryptojs_utils.js
            -DCIPHER_FILE=${cipher_file} -DNAME=${name} -DCIPHER=${cipher} -DOUT=${out}
            -P ${PROJECT_SOURCE_DIR}/src/data/codec/make_cryptojs.cmake
    DEPENDS ${cryptojs_stamp} ${PROJECT_SOURCE_DIR}/src/data/codec/cryptojs_utils.js
            ${PROJECT_SOURCE_DIR}/src/data/codec/make_cryptojs.cmake
    COMMENT "Joining the CryptoJS ${cipher} library text")
  toolbox_embed(toolbox_codec cryptojs_${sym} ${out})
  list(APPEND cryptojs_texts ${out})
endforeach()
target_sources(toolbox_codec PRIVATE ${cryptojs_texts})
