/*
 * Lays out, paints, turns and copies the table a box shows for a field value, and builds the
 * automatic result box that shows a field beside its formula. MeasureTable fills box.Table and the
 * box's size from the bound value. DrawTable paints from that stored layout, so it has to follow
 * MeasureTable. Whether a table runs as a column is decided by the box's own option or, for
 * automatic boxes, by the list-wide VerticalAutoTables flag.
 */
#include <cmath>

#include "boxes/ObjectBoxes.h"
#include "boxes/ResultFormat.h"

namespace quorbel {

namespace {

// Automatic boxes share one list-wide orientation; every other box uses its own VerticalTable
// option.
bool DrawnAsColumn(const TObjBox& box, bool verticalAutoTables) {
    return (box.Options & BO::VerticalTable) != 0 || (box.IsAutomatic() && verticalAutoTables);
}

} // namespace

void TBoxList::MeasureTable(TObjBox& box) {
    // Only a field gets a table; any other bound value leaves the box's layout and size unchanged.
    if (box.BoundValue == nullptr || !box.BoundValue->Has(nkField)) return;
    TTableInput input;
    input.Format = box.Format;
    input.Context.ErrorCol = box.BoundCol;
    input.Context.ErrorRow = box.BoundRow;
    input.Context.Formatter = Formatter;
    // Style and colour are always taken from the box font, even when the canvas font is used.
    input.Font = box.Options & BO::DefaultTableFont ? box.CanvasFont : box.BoxFont;
    input.Font.Style = box.BoxFont.Style;
    input.Font.Color = box.BoxFont.Color;
    input.ColWidth = View.ColWidth;
    input.Column = DrawnAsColumn(box, VerticalAutoTables);
    if (box.IsAutomatic()) {
        // Table rows then match the page rows beside them.
        input.RowHeight = View.RowHeight + (View.GridLines ? 1 : 0);
    } else {
        const TSize ext =
            Extent(input.Font, "QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm");
        // A non-automatic row is 0.9 of the height of the alphabet in the table's font, rounded;
        // an extent 20 high gives 18.
        input.RowHeight = static_cast<int32_t>(std::lround(0.9 * ext.Height));
    }
    box.Table = LayoutTable(*box.BoundValue, input, TextMeasure());
    box.Width = box.Table.Width;
    box.Height = box.Table.Height;
    // Bottom is derived from Top and the new height, so the box grows or shrinks downward.
    box.Bottom = box.Top + box.Height;
    box.HeaderHeight = box.Table.RowHeight;
    box.ColumnPitch = box.Table.ColumnPitch;
    box.RowHeaderWidth = box.Table.RowHeaderWidth;
}

void TBoxList::DrawTable(TObjBox& box) {
    if (box.BoundValue == nullptr || !box.BoundValue->Has(nkField)) return;
    TTablePaint paint;
    paint.BackColor = box.BackColor;
    paint.Transparent = box.Transparent;
    PaintTable(box.Table, paint, box.Picture);
    Notify(box);
}

void TBoxList::TurnTable(TObjBox& box) {
    if (box.IsAutomatic()) {
        // The flag is shared, so this flips the orientation of every automatic table, although
        // only this box is repositioned, measured and drawn here.
        VerticalAutoTables = !VerticalAutoTables;
        // An automatic table moves up 12 when it turns vertical, while an own-option table moves
        // down 12; each moves back when turned again.
        box.AnchorDY += VerticalAutoTables ? -12 : 12;
    } else {
        box.Options ^= BO::VerticalTable;
        box.AnchorDY += box.Options & BO::VerticalTable ? 12 : -12;
    }
    // Repositioning, measuring and drawing all happen before the single undo step for the whole
    // turn.
    Reposition(box);
    MeasureTable(box);
    DrawTable(box);
    UndoStep();
}

std::string TBoxList::CopyData(TObjBox& box) {
    if (box.BoundValue == nullptr) return {};
    const TNumber& v = *box.BoundValue;
    if (v.Has(nkField)) {
        TTableInput input;
        input.Format = box.Format;
        input.Context.Formatter = Formatter;
        input.Font = box.Table.Font;
        input.RowHeight = box.Table.RowHeight;
        input.ColWidth = View.ColWidth;
        input.Column = DrawnAsColumn(box, VerticalAutoTables);
        // Lays the table out again with Cut off, taking the font and row height from the last
        // measured layout rather than from the box.
        input.Cut = false;
        return TableText(LayoutTable(v, input, TextMeasure()), TextMeasure());
    }
    // Text is copied as it is and a chart copies nothing; any other value is formatted with the
    // box format and the current display settings.
    if (v.Has(nkText)) return v.GetText();
    if (box.IsChart) return {};
    TFormatContext context;
    context.Formatter = Formatter;
    return FormatValue(v, box.Format, ValueState().Display.Load(), context);
}

TObjBox& TBoxList::CreateAutomaticBox(const TNumber& field, const TVariableRef& var,
                                      IVariableSource* source) {
    TObjBox& box = CreateRenderedBox(TRenderedKind::Result);
    box.AnchorCol = var.Col;
    box.AnchorRow = var.Row;
    // The box is anchored at the variable's cell, 2 below it; AnchorDX further down shifts it one
    // column width to the left plus 7.
    box.AnchorDY = 2;
    box.SyncMode = smNonSync;
    box.Menu.CheckSync(smNonSync);
    box.BoundValue = std::make_unique<TNumber>();
    box.BoundValue->Assign(field);
    box.BoundCol = var.Col;
    box.BoundRow = var.Row;
    box.Transparent = true;
    box.Menu.Check(miTransparent, true);
    for (TMenuSlot s :
         {miObjectSync, miGridSync, miNonSync, miReference, miFont, miBackground, miAngle})
        box.Menu.Show(s, false);
    if (source != nullptr) source->MarkReferenced(var);
    box.Text = "Result";
    box.Options |= BO::Automatic;
    if (ValueState().Display.EngMode) box.Format = "#\\^";

    const int depth = field.Depth();
    // Grids and vertical tables start 10 lower.
    if (depth >= 2 || VerticalAutoTables) box.AnchorDY += 10;
    if (depth >= 2) {
        // Centred on the formula's row: the taller the table, the higher it starts.
        const TNumber* grid = &field;
        // Follows first elements down to a two-dimensional grid. Its count decides the extra
        // shift: 2 adds half a row, and more than 2 adds a full row.
        while (grid->Depth() > 2 && grid->Element(0) != nullptr)
            grid = grid->Element(0);
        if (grid->Count() == 2) box.AnchorDY += View.RowHeight / 2;
        if (grid->Count() > 2) box.AnchorDY += View.RowHeight;
    }
    box.AnchorDX = 7 - View.ColWidth;
    Reposition(box);
    box.Menu.Show(miVertical, true);
    // Only one-dimensional fields can be turned, and for them the Vertical check shows the shared
    // flag.
    box.Menu.Enable(miVertical, depth <= 1);
    box.Menu.Check(miVertical, depth <= 1 && VerticalAutoTables);
    box.ShowsTable = true;
    // DrawTable paints from the layout MeasureTable leaves in box.Table, so measuring must come
    // first.
    MeasureTable(box);
    DrawTable(box);
    return box;
}

} // namespace quorbel
