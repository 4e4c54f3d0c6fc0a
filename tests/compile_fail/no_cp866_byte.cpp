// Must not compile: the euro sign has no byte in code page 866.
#include "platform/cp866.h"

using pm::operator""_cp;
constexpr std::string_view kText = "Цена: 5 €"_cp;
int main() {
  return static_cast<int>(kText.size());
}
