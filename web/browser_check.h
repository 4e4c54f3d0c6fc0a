// The page's button that runs the checks of its catalogue (web/check.js).
#pragma once

namespace pm {

// Gives the page the program's check runner; the button is usable from then on.
void OfferProgramChecks();

}  // namespace pm
