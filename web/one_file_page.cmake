# Writes OUTPUT: SOURCE_DIR/index.html with screen.css, screen.js and PROGRAM (the program
# built with its WebAssembly inside) put in place of the files it names, so the page needs
# no other file and opens from disk.
function(read_inline file tag out)
  file(READ "${file}" text)
  string(FIND "${text}" "</${tag}" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${file} holds </${tag}, which would end its element early")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(put_in placeholder replacement)
  string(FIND "${page}" "${placeholder}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "index.html no longer holds ${placeholder}")
  endif()
  string(REPLACE "${placeholder}" "${replacement}" page "${page}")
  set(page "${page}" PARENT_SCOPE)
endfunction()

file(READ "${SOURCE_DIR}/index.html" page)
read_inline("${SOURCE_DIR}/screen.css" style css)
read_inline("${SOURCE_DIR}/screen.js" script script)
read_inline("${PROGRAM}" script program)
put_in("<link rel=\"stylesheet\" href=\"screen.css\">" "<style>\n${css}</style>")
put_in("<script src=\"screen.js\"></script>" "<script>\n${script}</script>")
put_in("<script src=\"postmachine.js\"></script>" "<script>\n${program}</script>")
file(WRITE "${OUTPUT}" "${page}")
