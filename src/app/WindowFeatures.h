#pragma once
// The features that hang off the main window without being part of it: each one registers the
// handlers of its commands and switches its feature on, in a file of its own.

namespace quorbel {

class TMainWindow;

// Called once the window, its session and its calculation are built.
void WireFeatures(TMainWindow& window);

// Insert › Image File, Text File, Text Box, Slider, Text Box to Image, Show Text Box, and
// Edit › Paste to Box (WindowBoxes.cpp).
void WireBoxes(TMainWindow& window);

// Insert › Plot Box.
void WirePlots(TMainWindow& window);
// Chart boxes: Insert › Chart Box (WindowCharts.cpp).
void WireCharts(TMainWindow& window);
// Page Setup, Printer Setup and Print, and the page menu's Print.
void WirePrinting(TMainWindow& window);
// File › Import Module: module files and data sheets as pages.
void WireModules(TMainWindow& window);
// PHP pages: their functions called by formulas, File › Import Module › PHP Script, and the
// page menu's Save and Save As of PHP pages (WindowPhp.cpp).
void WirePhp(TMainWindow& window);
// The Connection menu, table pages and the table source of the calculation.
void WireConnections(TMainWindow& window);

// The Debug menu and the debugger's dock (WindowDebugger.cpp).
void WireDebugger(TMainWindow& window);

// View › Function Panel, Undock Function Panel, Virtual Keyboard and Options › Touch Style
// (WindowPanel.cpp).
void WirePanel(TMainWindow& window);

// The program editors' font size request.
void WireEditorFontSize(TMainWindow& window);

// Help › Quick Guide and Examples, File › Recent Files, zoom, and the panels' hints.
void WireHelp(TMainWindow& window);

} // namespace quorbel
