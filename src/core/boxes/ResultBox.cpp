/*
 * Keeps result, chart and plot boxes in step with the page variables they name. A refresh looks up
 * the box's reference through IVariableSource and stores its own copy of the value. ShowFound then
 * draws it as a table, a plot or formatted text, or hands it to the Observer; a failed lookup
 * draws a "not applicable" picture. Text drawing supports turned text: the angle is in tenths of a
 * degree, AngleChanged forces the geometry to be recomputed, and KeepBottom keeps a turned box's
 * bottom edge fixed. TResultMsg collects and checks the dialog's reference text before storing it
 * and taking an undo step.
 */
#include "boxes/ResultBox.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "boxes/ResultFormat.h"
#include "calc/Errors.h"

namespace quorbel {

// --- binding and refresh ---------------------------------------------------------------------

namespace {

// The reference cut at its ";" cells; empty parts are dropped.
std::vector<TXString> ReferenceParts(const TXString& cells, bool& isList) {
    // Starts with one empty part so characters before the first ";" have somewhere to go. Example:
    // "a;b;;c" gives a, b, c with isList true, and a lone ";" gives no parts.
    std::vector<TXString> parts(1);
    isList = false;
    for (const TXChar& c : cells) {
        if (c.Ch == ';') {
            isList = true;
            parts.emplace_back();
            continue;
        }
        parts.back().push_back(c);
    }
    std::erase_if(parts, [](const TXString& p) { return p.empty(); });
    return parts;
}

std::unique_ptr<TNumber> CopyOf(const TNumber& v) {
    // The box gets its own TNumber, assigned from v, rather than pointing at the page's variable.
    auto copy = std::make_unique<TNumber>();
    copy->Assign(v);
    return copy;
}

} // namespace

void TBoxList::RefreshBoxes(IVariableSource& source) {
    for (size_t i = 0; i < boxes_.size(); ++i)
        RefreshBox(*boxes_[i], source);
}

void TBoxList::RefreshBox(TObjBox& box, IVariableSource& source) {
    // An automatic box holds the value of the calculation that made it and names nothing.
    if (!box.IsRendered() || box.IsAutomatic()) return;
    const TXString cells = ReferenceToXString(box.Reference);
    // A box whose reference was never set keeps what it shows.
    if (cells.empty()) return;

    bool isList = false;
    // A reference with ";" builds a list of every variable found, in order. A plain reference
    // binds a single variable.
    const std::vector<TXString> parts = ReferenceParts(cells, isList);
    TVariableRef first;
    std::unique_ptr<TNumber> value;
    if (isList) {
        auto list = std::make_unique<TNumber>();
        list->SetLength(0);
        for (const TXString& part : parts) {
            TVariableRef var;
            const TLookup found = source.FindVariable(part, var);
            // In a list, unknown names and names without a value are skipped. Ambiguous names are
            // still added but are not marked as referenced, and no error is set for them.
            if (found == TLookup::Unknown || var.Value == nullptr) continue;
            if (found == TLookup::Found) source.MarkReferenced(var);
            // The first variable actually added supplies BoundCol and BoundRow.
            if (list->Count() == 0) first = var;
            list->Items.push_back(CopyOf(*var.Value));
        }
        // An empty list counts as nothing found, so the box shows "not applicable".
        if (list->Count() > 0) value = std::move(list);
    } else if (!parts.empty()) {
        TVariableRef var;
        const TLookup found = source.FindVariable(parts.front(), var);
        if (found != TLookup::Unknown && var.Value != nullptr) {
            // An ambiguous single name still binds; the error is only recorded at the variable's
            // cell.
            if (found == TLookup::Ambiguous) SetError(ErrAmbiguousReference, var.Col, var.Row);
            source.MarkReferenced(var);
            first = var;
            value = CopyOf(*var.Value);
        }
    }

    if (value == nullptr) {
        DrawNotApplicable(box);
        return;
    }
    box.BoundValue = std::move(value);
    box.BoundCol = first.Col;
    box.BoundRow = first.Row;
    // Charts also resolve their X-axis reference after each refresh.
    if (box.IsChart) LookUpXAxis(box, source);
    ShowFound(box);
}

void TBoxList::LookUpXAxis(TObjBox& box, IVariableSource& source) {
    // The flag and the old X value are cleared first, so a missing X reference leaves the chart
    // without X values rather than with stale ones.
    box.ChartNotApplicable = false;
    box.XAxisValue.reset();
    const TXString cells = ReferenceToXString(box.ChartSettings.Axis.XAxisReference);
    if (cells.empty()) return;
    TVariableRef var;
    // Ambiguous matches are accepted here without an error; only Unknown or a null value is
    // rejected.
    if (source.FindVariable(cells, var) == TLookup::Unknown || var.Value == nullptr) return;
    source.MarkReferenced(var);
    box.XAxisValue = CopyOf(*var.Value);
}

void TBoxList::DrawNotApplicable(TObjBox& box) {
    box.BoundValue.reset();
    box.ShowsTable = false;
    // Plot boxes draw the message on their canvas instead of on the picture.
    if (box.IsPlot) {
        PlotNotApplicable(box);
        return;
    }
    if (box.IsChart) {
        // A chart is flagged for the Observer and then falls through, so its picture also gets the
        // framed message.
        box.ChartNotApplicable = true;
        box.XAxisValue.reset();
        if (Observer != nullptr) Observer->BoxContentChanged(box);
    }
    box.Picture.Reset(box.Width, box.Height);
    box.Picture.Fill({0, 0, box.Width, box.Height}, ColorWhite);
    box.Picture.Rectangle({0, 0, box.Width - 2, box.Height - 2}, ColorBlue, ColorWhite);
    box.Picture.Text(20, 20, "Chart not applicable with assigned variable", box.CanvasFont);
    Notify(box);
}

void TBoxList::ShowFound(TObjBox& box) {
    const TNumber& v = *box.BoundValue;
    // A value holding a field is shown as a table, a plot or, for other boxes, through the
    // Observer.
    if (v.Has(nkField)) {
        box.ShowsTable = true;
        if (box.IsResultBox()) {
            box.Menu.Enable(miAngle, false);
            // Vertical layout is offered only for tables of depth 0 or 1; deeper tables get the
            // item disabled and unchecked.
            if (v.Depth() <= 1) {
                box.Menu.Show(miVertical, true);
                box.Menu.Enable(miVertical, true);
                box.Menu.Check(miVertical, (box.Options & BO::VerticalTable) != 0);
            } else {
                box.Menu.Enable(miVertical, false);
                box.Menu.Check(miVertical, false);
            }
            MeasureTable(box);
            DrawTable(box);
        } else if (box.IsPlot) {
            DrawPlot(box);
        } else if (Observer != nullptr) {
            Observer->BoxContentChanged(box);
        }
        Notify(box);
        return;
    }
    // A non-result box bound to a scalar is only reported to the Observer.
    if (!box.IsResultBox()) {
        if (Observer != nullptr) Observer->BoxContentChanged(box);
        return;
    }
    box.ShowsTable = false;
    // Text values are shown as they are, without formatting or replacing the exponent mark.
    if (v.Has(nkText)) {
        box.Text = v.GetText();
        ApplyFontSize(box);
        RedrawValue(box);
        return;
    }
    // Grid-synced boxes leave the Vertical and Angle menu items as they are.
    if (box.SyncMode != smGridSync) {
        box.Menu.Show(miVertical, true);
        box.Menu.Enable(miVertical, true);
        box.Menu.Show(miAngle, true);
        box.Menu.Enable(miAngle, true);
        box.Menu.Check(miVertical, box.Angle == 900);
    }
    TFormatContext context;
    // Errors raised while formatting are reported at the bound variable's cell.
    context.ErrorCol = box.BoundCol;
    context.ErrorRow = box.BoundRow;
    context.Formatter = Formatter;
    SetText(box, FormatValue(v, box.Format, ValueState().Display.Load(), context), true);
}

// --- drawing a single value ------------------------------------------------------------------

TTurnedText TurnedTextGeometry(int32_t w, int32_t h, int32_t angle) {
    // The angle is in tenths, and the integer division drops them: 455 is turned as 45 degrees.
    // Example: w 100, h 20, angle 900 gives p 101, q 1, r 21, s 0, so Box is 22 x 102 and Offset
    // is (0, 101). Angle 0 gives Box 102 x 22 and Offset (0, 0).
    const double theta = (std::abs(angle) / 10) * std::numbers::pi / 180.0;
    const int32_t p = static_cast<int32_t>(std::lround(w * std::sin(theta))) + 1;
    const int32_t q = static_cast<int32_t>(std::lround(h * std::cos(theta))) + 1;
    const int32_t r = static_cast<int32_t>(std::lround(h * std::sin(theta))) + 1;
    const int32_t s = static_cast<int32_t>(std::lround(w * std::cos(theta)));
    TTurnedText t;
    t.Box = {s + r + 1, p + q};
    // A negative angle starts the text r pixels in; a positive one starts it p pixels down. At 0
    // the offset stays at its default.
    if (angle < 0) t.Offset = {r, 0};
    if (angle > 0) t.Offset = {0, p};
    return t;
}

void TBoxList::ApplyFontSize(TObjBox& box) {
    const int32_t size =
        box.IsResultBox() && box.SyncMode == smGridSync ? View.PageFont.Size : box.BoxFont.Size;
    box.BoxFont.Size = size;
    box.CanvasFont.Size = size;
}

void TBoxList::RedrawValue(TObjBox& box) {
    if (!box.IsResultBox()) return;
    const TSize ext = Extent(box.BoxFont, box.Text);
    TSize size = ext;
    TPoint offset;
    // AngleChanged also covers a turn back to 0, so the geometry is recomputed once. The flag is
    // then cleared.
    if (box.Angle != 0 || box.AngleChanged) {
        const TTurnedText t = TurnedTextGeometry(ext.Width, ext.Height, box.Angle);
        size = t.Box;
        offset = t.Offset;
        box.AngleChanged = false;
    }
    // The size is at least 1 x 1, so an empty text still gets a picture.
    size.Width = std::max(size.Width, 1);
    size.Height = std::max(size.Height, 1);
    box.Width = size.Width;
    box.Height = size.Height;
    box.TextOffset = offset;
    box.Picture.Reset(size.Width, size.Height);
    box.Picture.Fill({0, 0, size.Width, size.Height}, box.BackColor);
    box.Picture.Text(offset.X, offset.Y, box.Text, box.BoxFont, box.Angle);
    if (box.KeepBottom) {
        // A box turned upwards grows from its bottom edge.
        box.Top = box.Bottom - box.Height;
        DropBox(box, false);
    } else {
        box.Bottom = box.Top + box.Height;
    }
    Notify(box);
}

void TBoxList::SetText(TObjBox& box, const std::string& text, bool replaceMark) {
    if (!box.IsResultBox()) return;
    // With replaceMark the text is rewritten and the box resized to fit it. Without it, the text
    // goes into the box's current size at the stored offset.
    if (replaceMark) {
        box.Text = ReplaceExponentMark(text);
        ApplyFontSize(box);
        RedrawValue(box);
        return;
    }
    // Written into the picture as it stands, on a clean background.
    box.Text = text;
    box.Picture.Reset(box.Width, box.Height);
    box.Picture.Fill({0, 0, box.Width, box.Height}, box.BackColor);
    box.Picture.Text(box.TextOffset.X, box.TextOffset.Y, text, box.BoxFont, box.Angle);
    Notify(box);
}

void TBoxList::Redraw(TObjBox& box) {
    if (!box.IsRendered()) return;
    if (box.IsPlot) {
        DrawPlot(box);
        return;
    }
    if (box.IsChart) {
        if (Observer != nullptr) Observer->BoxContentChanged(box);
        return;
    }
    // A table is drawn only while a field value is still bound; otherwise the box falls back to
    // drawing its text.
    if (box.ShowsTable && box.BoundValue != nullptr && box.BoundValue->Has(nkField)) {
        MeasureTable(box);
        DrawTable(box);
        Notify(box);
        return;
    }
    RedrawValue(box);
}

// --- Reset, Vertical, Angle --------------------------------------------------------------

void TBoxList::ResetText(TObjBox& box) {
    if (!box.IsResultBox()) return;
    // The bound value is cleared, so a later Redraw draws the Reset text rather than the old
    // table.
    box.BoundValue.reset();
    box.ShowsTable = false;
    SetText(box, ResetTextOf(box.Format), false);
}

void TBoxList::ResetBoxes() {
    // Automatic boxes are deleted before the loop, so only boxes that name a variable get their
    // Reset text.
    DeleteAutomaticBoxes();
    AutoBoxesPending = false;
    for (size_t i = 0; i < boxes_.size(); ++i)
        ResetText(*boxes_[i]);
}

void TBoxList::ToggleVertical(TObjBox& box) {
    // The menu check is flipped before the layout is chosen.
    box.Menu.Check(miVertical, !box.Menu[miVertical].Checked);
    // A non-empty table is turned by TurnTable and the method returns there. Other boxes switch
    // between 0 and 900 (upright), and an upright box keeps its bottom edge.
    if (box.BoundValue != nullptr && box.BoundValue->Has(nkField) && box.BoundValue->Count() > 0) {
        TurnTable(box);
        return;
    }
    box.Angle = box.Angle == 0 ? 900 : 0;
    box.AngleChanged = true;
    box.KeepBottom = box.Angle == 900;
    Redraw(box);
    UndoStep();
}

bool TBoxList::SetAngle(TObjBox& box, const std::string& input) {
    long double value = 0;
    // The negated comparisons also reject NaN, which fails both tests.
    if (!ReadRealText(input, value) || !(value <= 90) || !(value >= -90)) {
        document_.Feedback().Message("invalid value");
        return false;
    }
    // Degrees become tenths: 45.5 becomes 455 and -7.25 becomes -73.
    box.Angle = static_cast<int32_t>(std::lround(static_cast<double>(value) * 10));
    box.AngleChanged = true;
    box.KeepBottom = value > 0;
    // For an upward turn the bottom edge is first set from the current top; RedrawValue then keeps
    // it fixed while the box grows.
    if (value > 0) box.Bottom = box.Top + box.Height;
    Redraw(box);
    UndoStep();
    return true;
}

std::string AngleDialogText(int32_t angle) {
    const int32_t a = std::abs(angle);
    // Example: -75 gives "-7.5" and 450 gives "45.0".
    return (angle < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

std::string ReferenceDialogCaption(const TObjBox& box) {
    if (box.BoxKind == bkSlider) return "   Slider Reference";
    if (box.IsPlot) return "   Plot Reference";
    if (box.IsChart) return " Quorbel - Chart box reference";
    return " Quorbel - Result box reference";
}

// --- the reference dialog ----------------------------------------------------------------

void TResultMsg::StartTyping(TReferenceField field) {
    if (field == TReferenceField::Reference) {
        ReferenceTyped = true;
        // The stored name is emptied when typing starts, and it is filled again only by Ok.
        box_.Reference = TReference{};
    } else {
        XAxisTyped = true;
        box_.ChartSettings.Axis.XAxisReference = TReference{};
    }
}

bool TResultMsg::Paste(TReferenceField field, const TRect* selection) {
    TEditText& page = list_.Document();
    IFeedback& feedback = page.Feedback();
    TXString taken;
    if (selection != nullptr) {
        // A selection must lie on a single row.
        if (selection->Top != selection->Bottom) {
            feedback.Message("Too many rows selected !");
            return false;
        }
        // Columns are clamped to 0..MaxCol, and cells outside the page are skipped.
        for (int col = std::max(selection->Left, 0); col <= std::min(selection->Right, page.MaxCol);
             ++col)
            if (TEditText::InPage(col, selection->Top))
                taken.push_back(page.Cell(col, selection->Top));
    } else {
        if (!TEditText::InPage(page.CursorCol, page.CursorRow) ||
            page.Cell(page.CursorCol, page.CursorRow).Ch == 0) {
            feedback.Message("No variable selected !");
            return false;
        }
        taken.push_back(page.Cell(page.CursorCol, page.CursorRow));
    }

    const bool reference = field == TReferenceField::Reference;
    (reference ? ReferenceTyped : XAxisTyped) = false;
    TReference& collected = reference ? collected_ : xAxisCollected_;
    int32_t& count = reference ? PasteCount : XAxisPasteCount;

    // Earlier pastes are kept, and a later name follows a ";". Example: "abc" (count 3) plus "de"
    // gives "abc;de" with count 6.
    TXString cells(collected.begin(), collected.begin() + count);
    if (count > 0) {
        TXChar separator;
        separator.Ch = ';';
        cells.push_back(separator);
    }
    for (const TXChar& c : taken)
        if (c.Ch > 32) cells.push_back(c);
    // The reference holds 31 cells and its end mark; a longer name is refused, not cut.
    if (static_cast<int>(cells.size()) > ReferenceMaxLength) {
        feedback.Message(reference ? "Reference string to long" : "X-Axis string to long");
        return false;
    }
    collected = TReference{};
    std::copy(cells.begin(), cells.end(), collected.begin());
    count = static_cast<int32_t>(cells.size());
    (reference ? box_.Reference : box_.ChartSettings.Axis.XAxisReference) = collected;
    list_.Notify(box_);
    return true;
}

bool TResultMsg::Ok(const std::string& typedReference, const std::string& format,
                    const std::string& typedXAxis) {
    IFeedback& feedback = list_.Document().Feedback();
    // All lengths are checked before anything is stored, so a refusal leaves the box unchanged.
    if (ReferenceTyped && static_cast<int>(typedReference.size()) > ReferenceMaxLength) {
        feedback.Message("Reference string to long");
        return false;
    }
    if (XAxisTyped && static_cast<int>(typedXAxis.size()) > ReferenceMaxLength) {
        feedback.Message("X-Axis string to long");
        return false;
    }
    // The format is checked and stored only for result boxes, and only a result box is redrawn
    // here.
    if (box_.IsResultBox() && static_cast<int>(format.size()) > FormatMaxLength) {
        feedback.Message("Format string to long");
        return false;
    }
    if (ReferenceTyped) box_.Reference = ReferenceFromText(typedReference);
    if (XAxisTyped) box_.ChartSettings.Axis.XAxisReference = ReferenceFromText(typedXAxis);
    if (box_.IsResultBox()) {
        box_.Format = format;
        list_.Redraw(box_);
    }
    // The undo step is taken even when no field was typed.
    list_.UndoStep();
    return true;
}

} // namespace quorbel
