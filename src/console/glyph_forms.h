// How each glyph of the screens is sent to a terminal whose character set is not UTF-8: in
// that set where it has the glyph (KOI8-R has every letter and line the screens draw, CP1251
// the letters but no lines), else by the terminal's line-drawing set where its terminfo entry has
// that (the box drawing, the shaded blocks), else by a plain character much like it ("+", ">") or
// "?".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/screen_painter.h"

namespace pm {

// `form_of` gives a character's bytes in the terminal's set, "" where the set has none;
// `acsc`, `on` and `off` are the terminfo entry's acsc, smacs and rmacs ("" where it has
// none).
std::shared_ptr<const GlyphForms> MakeGlyphForms(
    const std::function<std::string(char32_t)>& form_of, std::string_view acsc,
    const std::string& on, const std::string& off);

}  // namespace pm
