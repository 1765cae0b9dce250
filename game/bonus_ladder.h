// The bonus for a fast hit: the rules that grant it and the status line that
// names it walk the same rows, so a threshold and its label cannot drift apart.
#pragma once

#include <cstdint>

struct BonusRung {
  int32_t below;       // reaction times strictly below this, in ms, earn the rung
  int32_t bonus;       // ms added to the budget
  const char* rating;  // what the status line shows after "+<bonus>"
};

// Walked first to last, a later rung that holds overriding an earlier one: the
// tightest threshold a reaction time passes decides.
constexpr BonusRung kBonusLadder[] = {
    {350, 500, " (<350ms)"},      {300, 1000, " (GUT <300ms)"}, {250, 2000, " (WOW <250ms)"},
    {200, 3000, " (OMG <200ms)"}, {150, 5000, " (WTF <150ms)"}, {100, 10000, " (GODLIKE <100ms)"},
};
