// The engine's converter with batches that start held, for the tests that
// need a task that has started and does not end: installed into the
// conversion window, every converter it makes runs its first Start and
// pauses its tasks at once, as a Pause pressed the instant the batch began
// would. The window is not told: it shows a running batch until its own
// Pause is pressed. Everything else is the engine's converter itself.
#pragma once

namespace HeldConverter {

// From now on the conversion window's converters start held.
void install();
// The conversion window makes the engine's converter again.
void uninstall();

}  // namespace HeldConverter
