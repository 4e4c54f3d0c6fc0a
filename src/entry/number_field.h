// The numeric field through which every word of a typed program is entered. It also knows
// the entry screen's two control keys: ESC abandons the program, Space ends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/context.h"

namespace pm {

inline constexpr int kOpCodeField = 1;
inline constexpr int kFirstAddressField = 2;
inline constexpr int kSecondAddressField = 3;
inline constexpr std::size_t kMaxFieldText = 255;

// The screen row of the entry grid's current line: lines 1 to 10 stand on rows 9 to 18.
inline int EntryScreenRow(const MachineState& st) {
  return st.EntryRow + 8;
}

// An optional sign, then decimal digits or "$" and hexadecimal digits, within 32 bits; the
// low 16 bits of the value, as a signed number. Anything else is not a number.
std::optional<std::int16_t> ParseFieldNumber(std::string_view text);

// Reads one number into `target`, echoing every byte but ESC and Space. A text that is not a
// number shows "ОШИБКА" at the field's column (kinds 1 to 3) and is read again.
void ReadNumberField(Context& ctx, int kind, std::int16_t& target);

}  // namespace pm
