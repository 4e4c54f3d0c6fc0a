// The words of the catalogue's format, for its reader and its writer alike.
#pragma once

#include <string_view>

namespace pm {

inline constexpr std::string_view kCatalogueProgramWord = "program";
inline constexpr std::string_view kCatalogueTaskWord = "task";
inline constexpr std::string_view kCatalogueCheckWord = "check";
inline constexpr std::string_view kCatalogueAlignedArrow = "->";
inline constexpr std::string_view kCatalogueShiftedArrow = "~>";
inline constexpr std::string_view kCatalogueFaultWord = "fault";
inline constexpr std::string_view kCatalogueStepsWord = "steps";

}  // namespace pm
