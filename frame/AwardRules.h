// The award rules as plain functions of the values they read, so each rule can be checked
// without a hole in play. DataController grants what they list, in the order listed.
#pragma once

#include <string>
#include <vector>

#include "DataController.h"

namespace AwardRules {

// Awards a hole earns: strokes taken, the hole and course names, the hole's par and whether the
// ball touched the green. In the order they are granted.
std::vector<achievement> afterHole(int strokes, const std::string& level, const std::string& world, int par,
                                   bool touchedGreen);

// Stroke-total awards asked for at a stored total of `total` strokes, in order.
std::vector<achievement> strokeTotal(int total);

// The power-up type an award unlocks, or -1 for none.
int powerUnlockedBy(achievement a);

}  // namespace AwardRules
