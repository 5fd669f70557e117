// The fixed-step accumulator of the frame tick.
#pragma once

#include "B2Compat.h"

namespace play {

// The fixed-step accumulator of the frame tick: each frame adds twice its time; whole steps of
// kFixedStep are run, the rest is kept for the next frame. No cap on the steps owed.
class FixedStepper {
public:
    template <class StepFunction>
    int advance(float dt, StepFunction&& stepOnce) {
        float acc = m_remainder + 2.0f * dt;
        int steps = 0;
        while (acc >= kFixedStep) {
            stepOnce();
            acc -= kFixedStep;
            ++steps;
        }
        m_remainder = acc;
        return steps;
    }
    float remainder() const { return m_remainder; }
    void reset() { m_remainder = 0.0f; }

private:
    float m_remainder = 0.0f;
};

}  // namespace play
