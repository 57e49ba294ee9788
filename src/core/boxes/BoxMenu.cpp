/*
 * Fills a TGridObjectMenu with the items one kind of box shows. Build resets every slot to hidden,
 * enabled and unchecked, clears the chart fields, and then makes the slots of the kind visible.
 * Caption reads a fixed table indexed by slot, and CheckSync keeps the three sync items mutually
 * exclusive.
 */
#include "boxes/BoxMenu.h"

namespace quorbel {

namespace {

// Indexed by TMenuSlot: the slider sub-menu slot stands at "Change Name" and each separator slot
// at MenuSeparator. The array is sized by MenuSlots, so a slot added to the enum needs its caption
// at the same position here.
constexpr std::array<std::string_view, MenuSlots> Captions = {
    "Reference",   "Chart Serie", "Options",     "Settings",    "Chart Zoom",   "Font",
    "Background",  "Transparent", "Change Name", MenuSeparator, "Send to Back", "Bring to Front",
    "Undocked",    MenuSeparator, "Vertical",    "Angle",       MenuSeparator,  "Grid Sync",
    "Object Sync", "Non Sync",    MenuSeparator, "Copy Bitmap", "Copy Data",    "Print",
    MenuSeparator, "Delete"};

} // namespace

std::string_view TGridObjectMenu::Caption(TMenuSlot slot) const {
    // Pictures reuse the Copy Bitmap slot under a caption of their own.
    if (kind_ == TMenuKind::Picture && slot == miCopyBitmap) return "Copy Image";
    return Captions[slot];
}

// 0 is non sync, 1 grid sync, 2 object sync; any other value leaves all three unchecked.
void TGridObjectMenu::CheckSync(uint8_t syncMode) {
    items_[miNonSync].Checked = syncMode == 0;
    items_[miGridSync].Checked = syncMode == 1;
    items_[miObjectSync].Checked = syncMode == 2;
}

void TGridObjectMenu::Build(TMenuKind kind) {
    kind_ = kind;
    // A full reset, so a menu rebuilt for another kind keeps no state of the old one.
    items_.fill(TMenuItemState{});
    ChartSerie = 0;
    ChartOptions = 0;

    // Pictures show transparency, the two stacking items, copy and delete with two separators;
    // every other slot stays hidden.
    if (kind == TMenuKind::Picture) {
        for (TMenuSlot s : {miTransparent, miSeparator1, miSendToBack, miBringToFront, miSeparator4,
                            miCopyBitmap, miDelete})
            items_[s].Visible = true;
        return;
    }

    // Sliders are the one non-picture kind that is not rendered: a slider shows only Reference,
    // its own items, Delete and separators 1, 3 and 4.
    const bool rendered = kind != TMenuKind::Slider;
    const bool chart = kind == TMenuKind::Chart;
    const bool result = kind == TMenuKind::Result;
    auto show = [&](TMenuSlot s, bool on) { items_[s].Visible = on; };
    show(miReference, true);
    show(miChartSerie, chart);
    show(miOptions, chart);
    show(miSettings, chart);
    show(miChartZoom, chart);
    show(miFont, result || kind == TMenuKind::Plot);
    show(miBackground, rendered);
    show(miTransparent, rendered);
    show(miSliderItems, kind == TMenuKind::Slider);
    show(miSeparator1, true);
    show(miSendToBack, rendered);
    show(miBringToFront, rendered);
    show(miUndocked, rendered);
    show(miSeparator2, rendered);
    show(miVertical, result);
    show(miAngle, result);
    show(miSeparator3, true);
    show(miGridSync, rendered);
    show(miObjectSync, rendered);
    show(miNonSync, rendered);
    show(miSeparator4, true);
    show(miCopyBitmap, rendered);
    show(miCopyData, rendered);
    show(miPrint, chart);
    show(miSeparator5, rendered);
    show(miDelete, true);

    // Vertical and Angle are disabled for every rendered kind; for charts and plots they are
    // hidden anyway.
    if (rendered) {
        // New rendered boxes start in Grid Sync, where the text is not turned.
        CheckSync(1);
        items_[miVertical].Enabled = false;
        items_[miAngle].Enabled = false;
    }
}

} // namespace quorbel
