#pragma once
// The chart box's own menu items ("Chart Serie", "Options", "Settings", "Chart Zoom", "Print")
// in the box's context menu, and their commands.

#include "boxes/ObjectBoxes.h"

class QMenu;
class QWidget;

namespace quorbel {

class TBoxWidget;

// Adds the items of a chart slot to the menu; false for a slot that is none of them.
bool AddChartItems(TBoxList& boxes, TObjBox& box, TBoxWidget* widget, TMenuSlot slot, QMenu& menu);
bool IsChartSlot(TMenuSlot slot);

void OpenChartAxes(QWidget* parent, TBoxList& boxes, TObjBox& box);
void OpenChartLegend(QWidget* parent, TBoxList& boxes, TObjBox& box, TBoxWidget* widget);
void ToggleChartZoom(TBoxList& boxes, TObjBox& box, TBoxWidget& widget);
void PrintChartBox(QWidget* parent, TObjBox& box, TBoxWidget& widget);

} // namespace quorbel
