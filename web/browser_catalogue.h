// The catalogue of the page. Each life of the program starts with the catalogue the page
// hands over (an opened file, a link, the browser's storage, or the one the last life left),
// and every change goes back to the page, which downloads it, makes a link of it, and keeps
// it in the browser's storage when the user asks for that (web/catalogue.js).
#pragma once

#include <string>

#include "catalogue/text_catalogue_store.h"

namespace pm {

class BrowserCatalogue : public TextCatalogueStore {
 public:
  // Waits until the page has this life's catalogue and reads it. The page checks every
  // catalogue before it hands one over; should one still be bad, the page is told and the
  // life starts with an empty catalogue.
  void Start();

  // The page counts a program being typed among the work that leaving would lose.
  void Drafting(bool on) override;

 private:
  Kept Write(const std::string& text) override;
};

// Gives the page the program's own reader of catalogue files, so that a file is refused
// before anything restarts.
void OfferCatalogueCheck();

}  // namespace pm
