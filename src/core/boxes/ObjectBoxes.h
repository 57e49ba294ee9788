#pragma once
// The boxes that float over the worksheet page: the box record TObjBox and the list that owns
// every box (TBoxList, the list's head). Boxes are anchored to page cells, so placing one is
// arithmetic on the uniform cell size the window gives (TGridView); the window mirrors each
// box's Left, Top, Width, Height and Picture into its control and calls the commands here from
// the menus and the mouse.
//
// Result boxes, tables, the result format and the writing of results into the page are
// declared in ResultBox.h, ResultTable.h, ResultFormat.h and ResultOutput.h.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "boxes/BoxDrawing.h"
#include "boxes/BoxMenu.h"
#include "boxes/PictureData.h"
#include "boxes/ResultTable.h"
#include "boxes/SliderTrack.h"
#include "charts/ChartSettings.h"
#include "charts/Plotbox.h"
#include "values/Numbers.h"
#include "values/ValueState.h"
#include "worksheet/Edit.h"

namespace quorbel {

// Box kinds (BoxKind); 4 is not used.
enum : uint8_t { bkPicture = 1, bkTextBox = 2, bkRendered = 3, bkSlider = 5 };

// Synchronisation modes (SyncMode).
enum : uint8_t { smNonSync = 0, smGridSync = 1, smObjectSync = 2 };

// Bits of Options that the box framework and the tables use.
namespace BO {
constexpr uint32_t DefaultTableFont = 0x20000; // cleared when the user picks a font
constexpr uint32_t Automatic = 0x40000;        // a calculation's table box
constexpr uint32_t VerticalTable = 0x80000;    // one-dimensional table drawn as a column
} // namespace BO

// A variable name as page cells (Symbol-font letters and scripts survive), ended by an
// all-zero cell: at most 31 cells of name.
using TReference = std::array<TXChar, 32>;
constexpr int ReferenceMaxLength = 31;
constexpr int FormatMaxLength = 32;

// The page grid as the boxes see it. The window keeps it current (scrolling, grid lines, cell
// size, page font) and then calls RepositionAll.
struct TGridView {
    int32_t ColWidth = 64;  // the grid's default column width
    int32_t RowHeight = 24; // the grid's default row height
    int32_t LineWidth = 0;  // grid-line width while the grid draws its lines, else 0
    int32_t LeftCol = 0;    // the top-left visible cell
    int32_t TopRow = 0;
    bool GridLines = false;
    TObjFont PageFont{"Courier New", 0, 10, 0, ColorBlack};
};

class TObjBox;

// The commands of this unit end by telling the observer. Every command that changes a box
// ends with BoxUndoStep, where the undo list takes its snapshot of the worksheet.
class IBoxObserver {
public:
    virtual ~IBoxObserver() = default;
    virtual void BoxUndoStep() = 0;
    // Position, size, picture or menu of the box changed: the control follows.
    virtual void BoxChanged(TObjBox& box) { (void)box; }
    // The box is about to be freed: the window lets go of its control.
    virtual void BoxDeleting(TObjBox& box) { (void)box; }
    // A chart or plot box has a new value to draw; its own unit draws it.
    virtual void BoxContentChanged(TObjBox& box) { (void)box; }
    // The z-order of the controls must follow StackOrder().
    virtual void StackingChanged() {}
};

// What the mouse cursor over a box should look like.
enum class TBoxCursor : uint8_t { Unchanged, Default, Move, SizeDiagonal };

class TObjBox {
public:
    int32_t Width = 0, Height = 0;
    int32_t AnchorCol = 0, AnchorRow = 0;
    // The anchor cell's left (top) pixel minus the box's left (top) pixel.
    int32_t AnchorDX = 0, AnchorDY = 0;
    int32_t Left = 0, Top = 0; // client coordinates of the page grid
    TPoint DragCursor;         // screen position at the last drag step
    int32_t StartLeft = 0, StartTop = 0;
    int32_t Bottom = 0; // Top + Height, kept while a turned box grows upwards
    bool KeepBottom = false;
    bool ShowsTable = false;
    bool IsChart = false;
    uint32_t Options = 0;
    bool IsPlot = false;
    // The box keeps its own copy of the value it shows, so that nothing it draws or copies
    // can outlive the symbol list the value came from.
    std::unique_ptr<TNumber> BoundValue;
    int32_t UndockWidth = 0, UndockHeight = 0;
    TReference Reference{};
    std::string Format; // at most 32 characters; a plot box's name
    std::string Text;   // the text a result box shows
    uint8_t BoxKind = bkRendered;
    uint8_t TextBoxState = 0; // 2 while a text box
    TGridObjectMenu Menu;
    bool Transparent = false;
    uint8_t SyncMode = smNonSync;
    uint8_t SavedSyncMode = smNonSync;
    TEditText* Document = nullptr;
    int64_t Id = 0;
    int32_t ChildCount = 0;
    int64_t ParentId = 0;
    TObjBox* Parent = nullptr;
    int32_t ParentDX = 0, ParentDY = 0;
    int32_t Angle = 0; // tenths of a degree, -900..900
    bool AngleChanged = false;
    uint32_t BackColor = ColorWhite;
    TObjFont BoxFont;
    TObjFont CanvasFont;
    bool SentToBack = false, BroughtToFront = false;
    bool Zooming = false;
    bool Undocked = false;
    bool Dragging = false, Moved = false, Resizing = false;
    bool DropBlocked = false;
    int32_t MinWidth = 0, MinHeight = 0; // limits of resizing with the mouse

    // What the control shows and where the last single value was written in it.
    TBoxPicture Picture;
    TPoint TextOffset;

    // The page position of the variable last bound, where format errors are reported.
    int32_t BoundCol = -1, BoundRow = -1;

    // The table last measured and its metrics.
    TTableLayout Table;
    int32_t HeaderHeight = 0;
    int32_t RowHeaderWidth = 0;
    int32_t ColumnPitch = 0;

    // A plot box's pen, brush and font, and what it drew since its picture was last cleared.
    TPlotCanvas Plot;

    // Picture boxes: the picture as it was loaded. Text boxes: the rich text, kept as read
    // until the box is edited, and the editor's options. Sliders: name and track bar.
    TPicture Image;
    std::string Rtf;
    TTextBoxOptions TextOptions;
    TSlider Slider;

    // A chart box's legend entries and axis block (the X-axis reference among them), the
    // X-axis variable's value at the last refresh, and whether the bound value could be shown.
    TChartSettings ChartSettings;
    std::unique_ptr<TNumber> XAxisValue;
    bool ChartNotApplicable = false;

    bool IsRendered() const { return BoxKind == bkRendered; }
    bool IsResultBox() const { return BoxKind == bkRendered && !IsChart && !IsPlot; }
    bool IsAutomatic() const { return (Options & BO::Automatic) != 0; }

private:
    friend class TBoxList;
    // Kept aside while the box is undocked.
    int32_t savedAngle_ = 0;
    std::array<bool, MenuSlots> savedEnabled_{};
};

// Which rendered box an Insert command makes.
enum class TRenderedKind : uint8_t { Result, Chart, Plot };

// A variable a box names, as the symbol table answers.
struct TVariableRef {
    const TNumber* Value = nullptr;
    int32_t Col = -1, Row = -1;   // the variable's page position, for error reports
    const void* Handle = nullptr; // the symbol table's own record
};

enum class TLookup : uint8_t { Unknown, Found, Ambiguous };

// The symbol table as the boxes need it; the calculation supplies it after each run.
class IVariableSource {
public:
    virtual ~IVariableSource() = default;
    // Looks a name up (its page cells, converted as the symbol table converts names). When
    // several variables share the name and none or more than one is current, answers
    // Ambiguous with the first one found in var.
    virtual TLookup FindVariable(const TXString& name, TVariableRef& var) = 0;
    // The variable is shown by a box.
    virtual void MarkReferenced(const TVariableRef& var) { (void)var; }
};

// One value a calculation asked to see behind its "=".
struct TResultItem {
    TVariableRef Variable; // Col, Row: the formula's result mark
    int32_t TextCol = -1;  // a text value's own page column; -1 means Variable.Col
};

class TBoxList {
public:
    explicit TBoxList(TEditText& document);
    ~TBoxList();
    TBoxList(const TBoxList&) = delete;
    TBoxList& operator=(const TBoxList&) = delete;

    TEditText& Document() { return document_; }
    const std::vector<std::unique_ptr<TObjBox>>& Boxes() const { return boxes_; }
    int Count() const { return static_cast<int>(boxes_.size()); }
    TObjBox* At(int i) const { return boxes_[static_cast<size_t>(i)].get(); }
    bool Contains(const TObjBox* box) const;

    TGridView View;
    ITextMeasure* Measure = nullptr;
    IBoxObserver* Observer = nullptr;
    // The number formatter of result boxes and tables; null: the one installed in the value
    // state, else the display's own. Results in cells are written by the display's ResultText.
    TRealFormatter Formatter = nullptr;
    // One-dimensional fields in automatic boxes are drawn as columns.
    bool VerticalAutoTables = false;
    // Results were written: the next insert or delete on the page removes automatic boxes.
    bool AutoBoxesPending = false;

    // --- placement -------------------------------------------------------------------------

    // The pixel rectangle of any cell, visible or not, also of column or row -1.
    TPixelRect CellRect(int col, int row) const;
    // The cell under a grid point; -1 for a column or row that lies outside the page.
    void CellAt(int x, int y, int& col, int& row) const;

    // Creates a box for a control already lying on the grid, appends it and anchors it to the
    // cell under its top-left corner.
    TObjBox& CreateAndAnchor(uint8_t kind, int left, int top, int width, int height);
    // A rendered box at (50, 50), 200 wide and one row high, in Grid Sync; the Insert
    // commands finish it.
    TObjBox& CreateRenderedBox(TRenderedKind kind);
    // The Insert menu commands: refused with the page-lock message while the page is locked.
    TObjBox* InsertResultBox();
    TObjBox* InsertChartBox();
    TObjBox* InsertPlotBox();

    void Reposition(TObjBox& box);
    // After scrolling and grid-line changes without re-drop; after a font size change and
    // after loading with it.
    void RepositionAll(bool redrop);
    // Clamps, re-anchors and (Grid Sync) snaps a box after it moved.
    void Drop(TObjBox& box);
    void ChildrenFollow(TObjBox& parent);

    // --- mouse ---------------------------------------------------------------------------

    // False when the press does not start a drag (not the left button, page locked).
    bool MouseDown(TObjBox& box, bool leftButton, TPoint screen);
    // local is the mouse in the control's coordinates.
    TBoxCursor MouseMove(TObjBox& box, TPoint screen, TPoint local);
    void MouseUp(TObjBox& box, bool leftButton);

    // --- commands ------------------------------------------------------------------------

    void SetGridSync(TObjBox& box);
    void SetNonSync(TObjBox& box);
    // The Object Sync dialog: waits for the user to release the mouse over the parent.
    void BeginObjectSync(TObjBox& box);
    bool ObjectSyncActive() const { return syncing_ != nullptr; }
    TObjBox* ObjectSyncCandidate() const { return candidate_; }
    // "OK": false (and the message "No object box selected") while there is no candidate
    // the box may follow; the dialog stays open then.
    bool ConfirmObjectSync();
    void CancelObjectSync();
    // Top offsets of the candidate's little hop, as feedback.
    static std::vector<int> HopOffsets();

    void SendToBack(TObjBox& box);
    void BringToFront(TObjBox& box);
    // Bottom first; new boxes go on top.
    const std::vector<TObjBox*>& StackOrder() const { return stack_; }
    // After loading: the stacking commands again, in list order.
    void ApplyStacking();

    void ToggleTransparent(TObjBox& box);
    // The menu items every kind of box has the same way: "Transparent", "Send to Back",
    // "Bring to Front" and "Delete". False for any other item, which the caller runs.
    bool RunCommonItem(TObjBox& box, TMenuSlot slot);
    void SetBackground(TObjBox& box, uint32_t color);
    // A docked box in Grid Sync follows the page font and takes only a colour.
    bool FontTakesColorOnly(const TObjBox& box) const;
    void SetFontColor(TObjBox& box, uint32_t color);
    void SetFont(TObjBox& box, const TObjFont& font);

    // "Delete": a beep while the page is locked.
    void DeleteBox(TObjBox& box);
    void DeleteAllBoxes(const TEditText* document);
    // After a calculation, on the first insert or delete of the page, and by Reset.
    void DeleteAutomaticBoxes();
    // The page's insert and delete operations call this.
    void PageInsertDelete();

    void Undock(TObjBox& box);
    void Dock(TObjBox& box);

    // Before saving: Id 1 for the head, 2, 3 ... in list order; parents' numbers copied.
    void NumberBoxes();
    // After loading: Object Sync links from ParentId.
    void LinkParents();
    TObjBox* FindById(int64_t id) const;

    // --- result boxes (ResultBox.cpp) --------------------------------------------------------

    // Looks the box's reference up again and draws what it finds.
    void RefreshBox(TObjBox& box, IVariableSource& source);
    void RefreshBoxes(IVariableSource& source);
    // Shows a text; with replaceMark the exponent mark "\^\12\" reads " 10^12".
    void SetText(TObjBox& box, const std::string& text, bool replaceMark);
    // Draws the box's current content again (single value, table or chart).
    void Redraw(TObjBox& box);
    // The Reset command: automatic boxes go, result boxes show their reset text.
    void ResetBoxes();
    void ResetText(TObjBox& box);
    void ToggleVertical(TObjBox& box);
    // The angle dialog's "OK": false (and "invalid value") for anything but -90..90.
    bool SetAngle(TObjBox& box, const std::string& input);

    // --- plot boxes (PlotBox.cpp) ----------------------------------------------------------

    // Draws the bound plot array over what the picture shows; errors go to the pending-error
    // record. PlotSize rows change the box's size.
    void DrawPlot(TObjBox& box);

    // --- chart boxes (ChartBox.cpp) ----------------------------------------------------------

    // "Chart Serie" items and "Options" items: the menu's item number (ChartSerieCaptions,
    // ChartOptionCaptions); the chart is drawn again and an undo step taken.
    void SetChartSerie(TObjBox& box, int item);
    void ToggleChartOption(TObjBox& box, int item);
    // The settings dialogs wrote new settings: drawn again, undo step.
    void ChartSettingsChanged(TObjBox& box);
    // The chart drawn again from the value it has.
    void DrawChart(TObjBox& box);

    // --- tables (ResultTable.cpp) ----------------------------------------------------------

    void MeasureTable(TObjBox& box);
    void DrawTable(TObjBox& box);
    void TurnTable(TObjBox& box);
    // The text "Copy Data" puts on the clipboard.
    std::string CopyData(TObjBox& box);
    TObjBox& CreateAutomaticBox(const TNumber& field, const TVariableRef& var,
                                IVariableSource* source);

    // --- results (ResultOutput.cpp) --------------------------------------------------------

    // The pass after a calculation: boxes refreshed, results written behind their "=",
    // fields shown in automatic boxes. The page is in its result-writing mode meanwhile.
    void AfterCalculation(IVariableSource& source, std::span<const TResultItem> results);

    // Tells the observer: the control follows the box; the undo list takes a step.
    void Notify(TObjBox& box);
    void UndoStep();

private:
    void Unlink(TObjBox& box);
    void DropParentLink(TObjBox& box);
    void SwitchToNonSync(TObjBox& box);
    void DropBox(TObjBox& box, bool force);
    bool IsDescendant(const TObjBox& box, const TObjBox& ancestor) const;
    void FreeBox(TObjBox& box);
    void FreeBoxes(const std::vector<TObjBox*>& doomed);
    void RedrawValue(TObjBox& box);
    void ApplyFontSize(TObjBox& box);
    void DrawNotApplicable(TObjBox& box);
    void PlotNotApplicable(TObjBox& box);
    void LookUpXAxis(TObjBox& box, IVariableSource& source);
    void ShowFound(TObjBox& box);
    ITextMeasure& TextMeasure();
    TSize Extent(const TObjFont& font, std::string_view text);

    TEditText& document_;
    std::vector<std::unique_ptr<TObjBox>> boxes_;
    std::vector<TObjBox*> stack_;
    TObjBox* syncing_ = nullptr;
    TObjBox* candidate_ = nullptr;
};

// Where the undock window of a box goes on the screen.
TPoint UndockPlacement(TPoint mainWindow, int gridTop, const TObjBox& box, TSize window,
                       TSize screen);

// Reference cells: typed text as cells without attributes, the length, and the name cells.
TReference ReferenceFromText(std::string_view text);
int ReferenceLength(const TReference& ref);
TXString ReferenceToXString(const TReference& ref);
std::string ReferenceText(const TReference& ref);

// A chart box's menu marks follow its Options (after creation, loading and each command).
void SyncChartMenu(TObjBox& box);

// A readable dump of the list: one line per box with its kind, place, anchor, sync and links.
std::string DumpBoxes(const TBoxList& list);

} // namespace quorbel
