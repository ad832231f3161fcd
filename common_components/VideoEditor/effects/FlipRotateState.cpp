#include "FlipRotateState.h"

namespace FlipRotate {

namespace {

const Flags kFlags[kStateCount] = {
    {false, false, false, false},  // 0 as it is
    {true, false, false, false},   // 1 mirrored
    {false, false, true, false},   // 2 turned left
    {true, false, true, false},    // 3 mirrored, turned left
    {true, true, false, false},    // 4 upside down (half turn)
    {false, true, false, false},   // 5 flipped vertically
    {true, false, false, true},    // 6 mirrored, turned right
    {false, false, false, true},   // 7 turned right
};

const int kNext[4][kStateCount] = {
    {1, 0, 6, 7, 5, 4, 2, 3},  // mirror
    {5, 4, 3, 2, 1, 0, 7, 6},  // vertical flip
    {2, 3, 4, 5, 7, 6, 1, 0},  // turn left
    {7, 6, 0, 1, 2, 3, 5, 4},  // turn right
};

bool same(const Flags& a, const Flags& b) {
    return a.mirror == b.mirror && a.vertical == b.vertical && a.turnLeft == b.turnLeft &&
           a.turnRight == b.turnRight;
}

}  // namespace

Flags FlagsOf(int state) {
    return state >= 0 && state < kStateCount ? kFlags[state] : Flags{};
}

int StateOf(const Flags& flags) {
    for (int state = 0; state < kStateCount; ++state) {
        if (same(kFlags[state], flags)) {
            return state;
        }
    }
    return -1;
}

int Next(int state, Button button) {
    if (state < 0 || state >= kStateCount || button < MIRROR || button > TURN_RIGHT) {
        return state;
    }
    return kNext[button][state];
}

}  // namespace FlipRotate
