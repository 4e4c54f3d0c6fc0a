// The catalogue of a replay: the text the recording began with, kept in memory, every save
// taken as done, so that a replay changes no file.
#pragma once

#include <string>

#include "catalogue/text_catalogue_store.h"

namespace pm {

class ReplayCatalogue : public TextCatalogueStore {
 private:
  Kept Write(const std::string& /*text*/) override { return Kept::kSaved; }
};

}  // namespace pm
