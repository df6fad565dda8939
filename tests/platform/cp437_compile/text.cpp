// A program text for the compile check: with OUTSIDE defined it holds the euro sign, which code
// page 437 has no glyph for, and must not compile; without, the same text with a glyph must.
#include "platform/cp437.h"

#ifdef OUTSIDE
constexpr auto text = kuoppala::cp437("Hinta 5 €");
#else
constexpr auto text = kuoppala::cp437("Hinta 5 ä");
#endif

static_assert(text.size == 9);
