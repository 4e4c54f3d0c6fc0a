// A fixed table indexed First..Last, as the machine's documents number them (tape cells
// -50..50, commands 1..30, slots 1..50). Every access is checked: an index outside the
// table is a fault of the program, never a read or write of other memory.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

namespace pm {

template <typename T, int First, int Last>
class Indexed {
 public:
  static constexpr int kFirst = First;
  static constexpr int kLast = Last;

  static constexpr bool Contains(int i) { return i >= First && i <= Last; }
  T& operator[](int i) { return items_[Offset(i)]; }
  const T& operator[](int i) const { return items_[Offset(i)]; }
  void Fill(const T& value) { items_.fill(value); }
  friend bool operator==(const Indexed&, const Indexed&) = default;

 private:
  static std::size_t Offset(int i) {
    if (!Contains(i)) throw std::out_of_range("table index outside its bounds");
    return static_cast<std::size_t>(i - First);
  }
  std::array<T, Last - First + 1> items_{};
};

}  // namespace pm
