#include "entry/text_catalogue_store.h"

namespace pm {

bool TextCatalogueStore::Read(std::string_view text, CatalogueError& error) {
  Clear();
  return ParseCatalogue(text, loaded_, error);
}

void TextCatalogueStore::Clear() {
  loaded_ = {};
  notes_ = {};
}

std::string TextCatalogueStore::ReadText() const {
  return FormatCatalogue(loaded_);
}

void TextCatalogueStore::Fill(MachineState& st) {
  PutIntoCatalogue(loaded_, st, notes_);
}

CatalogueStore::Kept TextCatalogueStore::Keep(const MachineState& st) {
  return Write(FormatCatalogue(CatalogueOf(st, notes_, loaded_.trailing_notes)));
}

}  // namespace pm
