# Writes OUTPUT: a header that holds each file of SCRIPTS (a list) as a string constant named after
# the file (TapCount.js: kTapCountScript). Run at build time (cmake -P), so the scripts live in files
# of their own and are compiled into the module that runs them: nothing is looked for at run time.
set(text "// Made at build time by cmake/EmbedScripts.cmake from the .js files named below.\n#pragma once\n")
foreach(script IN LISTS SCRIPTS)
  file(READ "${script}" body)
  if(body MATCHES "\\)JS\"")
    message(FATAL_ERROR "${script} holds )JS\", which would end the string that holds it")
  endif()
  get_filename_component(name "${script}" NAME_WE)
  get_filename_component(file "${script}" NAME)
  string(APPEND text "\n// ${file}\ninline constexpr const char k${name}Script[] = R\"JS(${body})JS\";\n")
endforeach()
file(WRITE "${OUTPUT}" "${text}")
