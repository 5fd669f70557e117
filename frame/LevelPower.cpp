/*
 * Stores a power-up kind and its count as plain values; no range is checked, so a negative count
 * is kept.
 */
#include "LevelPower.h"

LevelPower::LevelPower() : count(0), power(powerMulligan) {}

LevelPower::~LevelPower() {}

bool LevelPower::initWithPower(powerType p, int c) {
    power = p;
    count = c;
    return true;
}

int LevelPower::getCount() const { return count; }
void LevelPower::setCount(int c) { count = c; }
powerType LevelPower::getPower() const { return power; }
void LevelPower::setPower(powerType p) { power = p; }
