// The window kit's one dependency on the skin manager: the screen multiple
// by which sizes grow on dense screens.
#pragma once

namespace WindowKitSkin {

// The current skin manager's screen multiple (1.0, 1.4 or 2.0).
float screenMultiple();

}  // namespace WindowKitSkin
