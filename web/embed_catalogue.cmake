# Writes a compiled message catalogue (a .mo file) as a C++ array, for the page, which reads
# no files: cmake -DCATALOGUE=ru.mo -DOUTPUT=page_catalogue.cpp -P embed_catalogue.cmake
file(READ ${CATALOGUE} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.new
  "// Written by web/embed_catalogue.cmake from po/ru.po, compiled by msgfmt.\n"
  "#include <cstddef>\n\n"
  "namespace pm {\n\n"
  "// gettext reads a catalogue's numbers as 32-bit words.\n"
  "alignas(4) extern const unsigned char kPageCatalogue[] = {\n${bytes}};\n"
  "extern const std::size_t kPageCatalogueSize = sizeof kPageCatalogue;\n\n"
  "}  // namespace pm\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
