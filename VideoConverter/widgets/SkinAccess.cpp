#include "SkinAccess.h"

namespace WindowKitSkin {

float screenMultiple() {
    return 1.0f;
}

}  // namespace WindowKitSkin
