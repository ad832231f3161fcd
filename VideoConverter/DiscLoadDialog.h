// The disc import's load dialog as the loaders' progress callbacks and the
// root building drive it: the callbacks' context is the dialog.
//
// GUI thread (the loaders call back on the thread that opens the disc).
#pragma once

#include <QString>

class QProgressDialog;

namespace DiscLoadDialog {

// The dialog of a callback's context; null when loading must stop: no
// dialog, or the user cancelled it (then marked "UserCancel").
QProgressDialog* dialogToGoOn(void* context);
// Advances the bar by steps, short of the maximum, at which the dialog
// would close itself.
void advance(QProgressDialog* dialog, int steps);
// Shows text as the current stage (an empty text leaves the label), then
// lets the window and the dialog's Cancel be served.
void showStage(QProgressDialog* dialog, const QString& text);

}  // namespace DiscLoadDialog
