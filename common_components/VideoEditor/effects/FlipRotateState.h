// The editor's flip and rotation as one of the eight ways to flip and turn
// a picture (0 .. 7), with the four flags it stands for (mirror, vertical
// flip, quarter turn left, quarter turn right) and what each of the four
// buttons makes of it. Pure functions; any thread.
#pragma once

namespace FlipRotate {

constexpr int kStateCount = 8;

struct Flags {
    bool mirror = false;
    bool vertical = false;
    bool turnLeft = false;
    bool turnRight = false;
};

enum Button { MIRROR = 0, VERTICAL = 1, TURN_LEFT = 2, TURN_RIGHT = 3 };

// The flags of state (0 .. 7; any other state: none).
Flags FlagsOf(int state);
// The state whose flags are exactly these; -1 when none is.
int StateOf(const Flags& flags);
// The state after pressing button in state.
int Next(int state, Button button);

}  // namespace FlipRotate
