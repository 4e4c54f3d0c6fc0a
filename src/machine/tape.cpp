#include "machine/tape.h"

namespace pm {

void ClearTape(Context& ctx) {
  ctx.st.Tape.Fill(BlankChar);
}

}  // namespace pm
