cmake_minimum_required(VERSION 3.25)
# Joins the installed crypto-js components, in this order, with the program's helpers into one
# library text. Arguments: -DMODULES=<node_modules/crypto-js> -DUTILS=<helpers.js>
# -DCIPHER_FILE=aes|tripledes -DNAME=AES|DES|3DES -DCIPHER=AES|DES|TripleDES -DOUT=<file>
set(parts core enc-base64 md5 evpkdf cipher-core ${CIPHER_FILE} mode-cfb mode-ctr mode-ctr-gladman mode-ecb
    mode-ofb pad-ansix923 pad-iso10126 pad-iso97971 pad-nopadding pad-zeropadding)
set(text "")
foreach(p ${parts})
  if(NOT EXISTS ${MODULES}/${p}.js)
    message(FATAL_ERROR "crypto-js component ${p}.js missing in ${MODULES}")
  endif()
  file(READ ${MODULES}/${p}.js part)
  string(APPEND text "${part}\n")
endforeach()
file(READ ${UTILS} utils)
string(REPLACE "@NAME@" "${NAME}" utils "${utils}")
string(REPLACE "@CIPHER@" "${CIPHER}" utils "${utils}")
string(REGEX REPLACE "\n+$" "" utils "${utils}")
string(APPEND text "${utils}\r\n")
file(WRITE ${OUT}.tmp "${text}")
file(RENAME ${OUT}.tmp ${OUT})
