/*
 * Passes on the skin manager's multiple, asked anew on each call.
 */
#include "SkinAccess.h"

#include "CSkinManager.h"

namespace WindowKitSkin {

float screenMultiple() {
    return CSkinManager::instance()->GetMultiple();
}

}  // namespace WindowKitSkin
