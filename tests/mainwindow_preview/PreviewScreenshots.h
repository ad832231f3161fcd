#pragma once

#include <QString>

// Shows the main window playing a generated clip through the player
// library and saves pictures of the screen into folder: playing, with the
// volume pop-up open, and the view in full screen with its control bar.
// Run it under an X server (scripts/xserver-run.sh). 0 when every picture was saved.
int takePreviewScreenshots(const QString& folder);
