cmake_minimum_required(VERSION 3.25)
# Joins the formatter script: our one-line head, then the installed JSMin port, then js_beautify.
# Arguments: -DMODULES=<node_modules> -DHEAD=<head.js> -DOUT=<file>
foreach(f ${HEAD} ${MODULES}/jsmin/jsmin.js ${MODULES}/js-beautify/beautify.js)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "formatter part ${f} missing")
  endif()
endforeach()
file(READ ${HEAD} head)
string(REGEX REPLACE "\n+$" "" head "${head}")
file(READ ${MODULES}/jsmin/jsmin.js jsmin)
file(READ ${MODULES}/js-beautify/beautify.js beautify)
file(WRITE ${OUT}.tmp "${head}\r\n${jsmin}\r\n${beautify}\r\n")
file(RENAME ${OUT}.tmp ${OUT})
