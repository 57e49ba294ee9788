#pragma once
// The features that hang off the main window without being part of it: each one registers the
// handlers of its commands and switches its feature on, in a file of its own.

namespace quorbel {

class TMainWindow;

// Called once the window, its session and its calculation are built.
void WireFeatures(TMainWindow& window);

// Help › Quick Guide and Examples, File › Recent Files, zoom, and the panels' hints.
void WireHelp(TMainWindow& window);

} // namespace quorbel
