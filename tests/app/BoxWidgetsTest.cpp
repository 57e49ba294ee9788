/*
 * These tests check the box layer on a bare page view, without a main window. The fixture puts a
 * TPageView in an 800 by 600 widget, builds a TBoxList over a TEditText page and a TBoxLayer that
 * shows each box as a widget. It also adds fake feedback, a fake variable source and an undo
 * counter. The tests insert boxes and give the fake variables values. They then call the layer's
 * Refresh and check the box fields, the widget geometry and the ink in grabbed pixels. Mouse drags
 * are sent as hand-built events and modal dialogs are answered with OnNextModal. Widgets are
 * deleted later through the event loop, so FlushDeletes runs before any QPointer is checked.
 */
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ModalHelper.h"
#include "app/PageView.h"
#include "app/boxes/AngleDialog.h"
#include "app/boxes/BoxLayer.h"
#include "app/boxes/BoxWidget.h"
#include "app/boxes/ResultMsgDialog.h"
#include "app/boxes/UndockedTable.h"
#include "calc/Errors.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

// Counts beeps and keeps every message, so tests can check the last error text. Changed-cell
// notices are ignored.
class TTestFeedback final : public IFeedback {
public:
    void Beep() override { ++Beeps; }
    void Message(const std::string& text) override { Messages.push_back(text); }
    void CellsChanged(int, int, int, int) override {}
    int Beeps = 0;
    std::vector<std::string> Messages;
};

// The symbol table of a finished calculation: one value per name.
class TFakeVars final : public IVariableSource {
public:
    // Any earlier value under the name is replaced by a fresh TNumber, so a test can define a
    // variable again. The reference lets the caller fill it.
    TNumber& Add(const std::string& name) {
        auto& v = Vars[name];
        v = std::make_unique<TNumber>();
        return *v;
    }
    // The name is built from each cell's Ch narrowed to char. An unknown name returns Unknown and
    // leaves var untouched. A found name gets a pointer to the map's value and the fixed position
    // column 3, row 4.
    TLookup FindVariable(const TXString& cells, TVariableRef& var) override {
        std::string name;
        for (const TXChar& c : cells)
            name += char(c.Ch);
        auto it = Vars.find(name);
        if (it == Vars.end()) return TLookup::Unknown;
        var.Value = it->second.get();
        var.Col = 3;
        var.Row = 4;
        return TLookup::Found;
    }
    // The map owns the values. Pointers handed out through FindVariable point into entries that
    // Add or clear() can replace.
    std::map<std::string, std::unique_ptr<TNumber>> Vars;
};

// Counts undo steps the box list reports, so a test can see that box commands still reach an
// observer.
class TUndoCounter final : public IBoxObserver {
public:
    void BoxUndoStep() override { ++Steps; }
    int Steps = 0;
};

// Each inner list becomes one element with its own elements: {{1, 2}, {3, 4}, {5, 6}} gives three
// rows of two. A single row such as {{1, 2, 3}} gives one element that holds the three numbers.
void SetGrid(TNumber& v, std::initializer_list<std::initializer_list<double>> rows) {
    v.SetLength(int(rows.size()));
    int i = 0;
    for (auto row : rows) {
        TNumber& r = *v.Element(i++);
        r.SetLength(int(row.size()));
        int j = 0;
        for (double x : row)
            r.Element(j++)->SetReal(x);
    }
}

// Table ink: the blue of box texts and frames.
bool IsInk(QRgb c) {
    // Blue above 150 with red and green below 120. White, black and the light-yellow stripe
    // 0xFFFFCF all fail.
    return qBlue(c) > 150 && qRed(c) < 120 && qGreen(c) < 120;
}

// Counts ink pixels in r, both edges included. valid() skips points outside the image, so r may
// reach past it.
int InkIn(const QImage& image, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.valid(x, y) && IsInk(image.pixel(x, y))) ++n;
    return n;
}

// The event is sent straight to the widget, with the pressed button and the held buttons given
// explicitly.
void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    const QPoint global = w->mapToGlobal(local);
    QMouseEvent e(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses on the widget at (5, 5), moves the mouse by (dx, dy) in two steps and lets go.
void DragWidget(QWidget* w, int dx, int dy) {
    // The press lands at (5, 5), inside the widget whatever its size.
    const QPoint start(5, 5);
    SendMouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The widget follows the mouse, so later steps are given from where it now is.
    const QPoint global = w->mapToGlobal(start);
    // The first step is half the distance, in integer division, then the full distance. For 37 by
    // 29 that is (18, 14), then (37, 29). The button stays held through both moves.
    for (QPoint step : {QPoint(dx / 2, dy / 2), QPoint(dx, dy)}) {
        const QPoint local = w->mapFromGlobal(global + step);
        QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(global + step), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // The release point is mapped after the widget has moved, so it sits under the mouse.
    const QPoint end = w->mapFromGlobal(global + QPoint(dx, dy));
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(end), QPointF(global + QPoint(dx, dy)),
                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Delivers the deletions queued with deleteLater, so QPointers to closed windows and removed
// widgets become null.
void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class BoxWidgets : public ::testing::Test {
protected:
    // The window is shown and events are processed before the layer is built. This gives the view
    // its real size before cells are mapped to pixels. The observer is set first, so undo steps
    // are counted from the start.
    BoxWidgets() {
        page->Reset();
        main.setGeometry(100, 80, 800, 600);
        auto* layout = new QVBoxLayout(&main);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new TPageView(*page, &main);
        layout->addWidget(view);
        main.show();
        QCoreApplication::processEvents();
        boxes.Observer = &undo;
        layer = std::make_unique<TBoxLayer>(view, boxes, &vars);
    }
    ~BoxWidgets() override {
        // The layer and its widgets go first, while the view and the box list still exist. Queued
        // deletions are then delivered.
        layer.reset();
        FlushDeletes();
    }

    // An empty format is the default. The reference text names the variable whose value the box
    // shows.
    TObjBox& ResultBox(const std::string& name, const std::string& format = {}) {
        TObjBox* box = boxes.InsertResultBox();
        EXPECT_NE(box, nullptr);
        box->Reference = ReferenceFromText(name);
        box->Format = format;
        return *box;
    }

    TBoxWidget* Widget(const TObjBox& box) { return layer->WidgetOf(&box); }

    // Where the box's widget must stand in the viewport according to its anchor.
    QPoint AnchoredAt(const TObjBox& box) {
        // The widget stands at its anchor cell's top-left minus the anchor offsets. A cell at (80,
        // 40) with AnchorDX 5 and AnchorDY 3 gives (75, 37).
        return view->CellRect(box.AnchorCol, box.AnchorRow).topLeft() -
               QPoint(box.AnchorDX, box.AnchorDY);
    }

    QImage Shot(const TObjBox& box) {
        // Grabs the viewport where the widget lies, so the pixels include what shows through a
        // transparent box.
        return view->viewport()->grab(Widget(box)->geometry()).toImage();
    }

    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TTestFeedback feedback;
    // Held by pointer so the box list below can be built over *page.
    std::unique_ptr<TEditText> page = std::make_unique<TEditText>(feedback);
    QWidget main;
    TPageView* view = nullptr;
    // Built from *page, so page must stay declared above it: members are initialised in
    // declaration order.
    TBoxList boxes{*page};
    TFakeVars vars;
    TUndoCounter undo;
    // Declared last and reset first in the destructor.
    std::unique_ptr<TBoxLayer> layer;
};

TEST_F(BoxWidgets, ResultBoxShowsItsVariableFormatted) {
    // Before the first Refresh the box shows its default text "Result".
    TObjBox& box = ResultBox("x", "x = #.##");
    vars.Add("x").SetReal(3.14159);
    ASSERT_NE(Widget(box), nullptr);
    EXPECT_EQ(box.Text, "Result");

    layer->Refresh();
    // 3.14159 through "x = #.##" gives two decimals.
    EXPECT_EQ(box.Text, "x = 3.14");
    TBoxWidget* w = Widget(box);
    EXPECT_EQ(w->parentWidget(), view->viewport());
    EXPECT_EQ(w->geometry(), QRect(AnchoredAt(box), QSize(box.Width, box.Height)));
    const QFontMetrics fm(QtFontOf(box.BoxFont));
    // The widget is exactly as wide as its text.
    EXPECT_EQ(w->width(), fm.horizontalAdvance(QStringLiteral("x = 3.14")));
    EXPECT_GT(InkIn(Shot(box), QRect(0, 0, w->width(), w->height())), 20);

    // A name the calculation no longer knows.
    vars.Vars.clear();
    layer->Refresh();
    EXPECT_EQ(box.BoundValue, nullptr);
    EXPECT_GT(undo.Steps, 0) << "the undo list behind the layer still hears of box commands";
}

TEST_F(BoxWidgets, DraggingMovesTheBoxAndGridSyncSnapsToTheCell) {
    struct {
        const char* Name;
        uint8_t Sync;
        bool Locked;
    } const cases[] = {
        {"grid sync snaps", smGridSync, false},
        {"non sync stays where dropped", smNonSync, false},
        {"locked page: not moved", smGridSync, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from an empty box list, so the new box is the only one.
        boxes.DeleteAllBoxes(page.get());
        TObjBox& box = ResultBox("x");
        // A new box starts in Grid Sync, so only the Non Sync case switches.
        if (c.Sync == smNonSync) layer->RunCommand(box, miNonSync);
        // On a locked page the drag must leave the widget where it was.
        page->PageLocked = c.Locked;
        TBoxWidget* w = Widget(box);
        const QPoint before = w->pos();
        const QPoint drop = before + QPoint(37, 29);

        DragWidget(w, 37, 29);

        if (c.Locked) {
            EXPECT_EQ(w->pos(), before);
            continue;
        }
        // The drop point's cell, counted from the viewport's origin. With 10 by 16 pixel cells and
        // a widget at (0, 0), a drop at (37, 29) gives column 3, row 1.
        const int col = drop.x() / view->CellWidth(), row = drop.y() / view->CellHeight();
        if (c.Sync == smGridSync) {
            // Grid Sync puts the widget on the cell's corner and clears the offsets.
            EXPECT_EQ(w->pos(), view->CellRect(col, row).topLeft());
            EXPECT_EQ(box.AnchorDX, 0);
            EXPECT_EQ(box.AnchorDY, 0);
        } else {
            // Non Sync leaves the widget at the drop point and keeps the offset into the cell.
            EXPECT_EQ(w->pos(), drop);
        }
        EXPECT_EQ(box.AnchorCol, col);
        EXPECT_EQ(box.AnchorRow, row);
    }
    // So that the last case's lock does not outlast the loop.
    page->PageLocked = false;
}

TEST_F(BoxWidgets, BoxesFollowScrollingAndThePageFontSize) {
    TObjBox& grid = ResultBox("x");
    // One box stays in Grid Sync. The other, in Non Sync, keeps pixel offsets within its cell,
    // which scrolling must not change.
    DragWidget(Widget(grid), 60, 45);
    TObjBox& free = ResultBox("y");
    layer->RunCommand(free, miNonSync);
    DragWidget(Widget(free), 83, 121);
    const int freeDX = free.AnchorDX, freeDY = free.AnchorDY;

    // Scrolled by whole cells and by part of one.
    view->verticalScrollBar()->setValue(view->CellHeight() * 2 + 5);
    view->horizontalScrollBar()->setValue(view->CellWidth() + 3);
    for (const TObjBox* b : {&grid, &free})
        EXPECT_EQ(Widget(*b)->pos(), AnchoredAt(*b));
    EXPECT_EQ(free.AnchorDX, freeDX);
    EXPECT_EQ(free.AnchorDY, freeDY);

    // A bigger page font: the Grid Sync box writes in it and sits on its cell's corner.
    view->SetFontSize(view->FontSize() + 8);
    // The layer is told of the font change and must move and resize its widgets.
    layer->ViewChanged();
    EXPECT_EQ(grid.BoxFont.Size, view->FontSize());
    EXPECT_EQ(Widget(grid)->pos(), view->CellRect(grid.AnchorCol, grid.AnchorRow).topLeft());
    EXPECT_NE(free.BoxFont.Size, view->FontSize());
    EXPECT_EQ(Widget(free)->pos(), AnchoredAt(free));
}

// The captions of a menu's items, "-" for a separator; disabled items end in "(off)",
// checked ones in "(on)".
std::vector<std::string> MenuItems(QMenu& menu) {
    std::vector<std::string> items;
    for (QAction* a : menu.actions()) {
        // Separators are dropped, so the expected lists below hold only real items.
        if (a->isSeparator()) continue;
        std::string s = a->text().toStdString();
        if (!a->isEnabled()) s += " (off)";
        if (a->isChecked()) s += " (on)";
        items.push_back(s);
    }
    return items;
}

// Each kind of box builds its own menu. A new result box is in Grid Sync, so Vertical and Angle
// are disabled. An automatic table starts transparent and has no reference, font, background or
// sync items.
TEST_F(BoxWidgets, ContextMenuShowsTheItemsOfTheModel) {
    TNumber field;
    SetGrid(field, {{1, 2, 3}});
    TObjBox& result = ResultBox("x");
    TObjBox* chart = boxes.InsertChartBox();
    TObjBox& table = boxes.CreateAutomaticBox(*field.Element(0), {nullptr, 3, 4, nullptr}, &vars);

    struct {
        const char* Name;
        TObjBox* Box;
        std::vector<std::string> Items;
    } const cases[] = {
        {"result box",
         &result,
         {"Reference", "Font", "Background", "Transparent", "Send to Back", "Bring to Front",
          "Undocked", "Vertical (off)", "Angle (off)", "Grid Sync (on)", "Object Sync", "Non Sync",
          "Copy Bitmap", "Copy Data", "Delete"}},
        {"automatic table",
         &table,
         {"Transparent (on)", "Send to Back", "Bring to Front", "Undocked", "Vertical",
          "Copy Bitmap", "Copy Data", "Delete"}},
        {"chart box: the chart's own items, no Font, Vertical or Angle",
         chart,
         {"Reference", "Chart Serie", "Options", "Settings", "Chart Zoom", "Background",
          "Transparent", "Send to Back", "Bring to Front", "Undocked", "Grid Sync (on)",
          "Object Sync", "Non Sync", "Copy Bitmap", "Copy Data", "Print", "Delete"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QMenu menu;
        layer->BuildMenu(*c.Box, menu);
        EXPECT_EQ(MenuItems(menu), c.Items);
    }

    // The items run their commands: "Non Sync" enables "Vertical" and "Angle".
    QMenu menu;
    layer->BuildMenu(result, menu);
    for (QAction* a : menu.actions())
        if (a->text() == QStringLiteral("Non Sync")) a->trigger();
    EXPECT_EQ(result.SyncMode, smNonSync);
    QMenu after;
    layer->BuildMenu(result, after);
    const std::vector<std::string> items = MenuItems(after);
    EXPECT_NE(std::find(items.begin(), items.end(), "Angle"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "Non Sync (on)"), items.end());
}

// A 3 by 2 table shown undocked. Closing its window docks the box again and shows its widget.
TEST_F(BoxWidgets, UndockedWindowShowsTheTableAndClosingItDocks) {
    TObjBox& box = ResultBox("m");
    SetGrid(vars.Add("m"), {{1, 2}, {3, 4}, {5, 6}});
    layer->Refresh();
    layer->RunCommand(box, miUndocked);
    TUndockedTable* window = layer->UndockWindow(&box);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(box.Undocked);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Result Table"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(Widget(box)->isVisible());
    EXPECT_TRUE(window->Layout().Headers);
    EXPECT_EQ(window->Layout().RowNumbers.size(), 3u);
    // The table picture sits right of the row numbers and below the header.
    EXPECT_EQ(window->PictureArea()->pos(),
              QPoint(window->Layout().RowHeaderWidth, window->Layout().HeaderHeight));

    window->close();
    // Closing deletes the window later through the event loop, so deletions are delivered before
    // checking.
    FlushDeletes();
    EXPECT_FALSE(box.Undocked);
    EXPECT_EQ(layer->UndockWindow(&box), nullptr);
    EXPECT_TRUE(Widget(box)->isVisible());
}

// Each case opens both windows a box can have, an undocked table and the reference dialog. The box
// is then removed by its own Delete command or by replacing every box.
TEST_F(BoxWidgets, DeletingABoxClosesItsWindows) {
    struct {
        const char* Name;
        bool All; // undo and redo put a new set of boxes in place of every box
    } const cases[] = {{"Delete", false}, {"every box replaced", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TObjBox& box = ResultBox("m");
        SetGrid(vars.Add("m"), {{1, 2}, {3, 4}});
        layer->Refresh();
        layer->RunCommand(box, miUndocked);
        layer->OpenReferenceDialog(box);
        QPointer<TUndockedTable> window = layer->UndockWindow(&box);
        QPointer<TMsgFrame> tool = layer->ToolWindow();
        QPointer<TBoxWidget> widget = Widget(box);
        ASSERT_TRUE(window && tool && widget);

        if (c.All)
            boxes.DeleteAllBoxes(page.get());
        else
            layer->RunCommand(box, miDelete);

        // Hidden at once, deleted only once the queued deletions are delivered.
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(tool->isVisible());
        FlushDeletes();
        EXPECT_TRUE(window.isNull());
        EXPECT_TRUE(tool.isNull());
        EXPECT_TRUE(widget.isNull());
        EXPECT_EQ(boxes.Count(), 0);
    }
}

// Row i holds 1.5+i and 100*(i+1). The checks find the blue frame, ink in each of the two cells of
// each row and the stripe colour under row 1.
TEST_F(BoxWidgets, TableBoxDrawsItsCells) {
    struct {
        const char* Name;
        int Rows;
        bool Transparent;
        bool Stripes; // light yellow under the odd rows
    } const cases[] = {
        {"3 x 2", 3, false, false},
        {"5 x 2", 5, false, true},
        {"5 x 2 transparent", 5, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        boxes.DeleteAllBoxes(page.get());
        TObjBox& box = ResultBox("m");
        TNumber& m = vars.Add("m");
        m.SetLength(c.Rows);
        for (int i = 0; i < c.Rows; ++i) {
            m.Element(i)->SetLength(2);
            m.Element(i)->Element(0)->SetReal(1.5 + i);
            m.Element(i)->Element(1)->SetReal(100 * (i + 1));
        }
        layer->Refresh();
        if (c.Transparent) layer->RunCommand(box, miTransparent);
        ASSERT_TRUE(box.ShowsTable);
        const TTableLayout& t = box.Table;
        ASSERT_EQ(t.Rows, c.Rows);
        ASSERT_EQ(t.Cols, 2);
        EXPECT_EQ(Widget(box)->size(), QSize(t.Width, t.Height));

        const QImage shot = Shot(box);
        if (c.Rows == 3) shot.save(QStringLiteral("/tmp/r/table3x2.png"));
        // The blue frame along the margins, nothing outside it.
        EXPECT_TRUE(IsInk(shot.pixel(8, t.Height / 2)));
        EXPECT_TRUE(IsInk(shot.pixel(t.Width / 2, 8)));
        EXPECT_EQ(InkIn(shot, QRect(0, 0, 8, t.Height)), 0);
        // The columns start 12 pixels apart plus the content width: with Content 50 the second
        // column starts at 12+62 = 74.
        const int pitch = t.Content + 12;
        for (int i = 0; i < c.Rows; ++i)
            for (int j = 0; j < 2; ++j) {
                const QRect cell(12 + j * pitch, 12 + i * t.RowHeight, t.Content, t.RowHeight);
                EXPECT_GT(InkIn(shot, cell), 5) << "row " << i << " col " << j;
            }
        // Row 1 at the right end of its stripe, where integers leave the fraction part empty.
        const QRgb stripe = shot.pixel(t.Width - 13, 12 + t.RowHeight + 2);
        // Only the 5-row opaque table has stripes. The 3-row table has none, and the transparent
        // one shows none either.
        EXPECT_EQ(stripe == qRgb(0xFF, 0xFF, 0xCF), c.Stripes);
    }
}

TEST_F(BoxWidgets, CopyDataAndCopyBitmapFillTheClipboard) {
    TObjBox& table = ResultBox("m");
    SetGrid(vars.Add("m"), {{1, 2.5}, {30, 4}});
    TObjBox& single = ResultBox("x", "#.##");
    vars.Add("x").SetReal(3.14159);
    layer->Refresh();
    QClipboard* clipboard = QGuiApplication::clipboard();

    // The two rows give two '\r' and no '\n', so each row ends in a carriage return alone.
    layer->RunCommand(table, miCopyData);
    const QString text = clipboard->text();
    EXPECT_EQ(text, QString::fromStdString(boxes.CopyData(table)));
    EXPECT_EQ(text.count(QLatin1Char('\r')), 2);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("2.5")));
    EXPECT_TRUE(text.contains(QStringLiteral("30")));

    layer->RunCommand(single, miCopyData);
    // A single value copies its formatted text: 3.14159 through "#.##".
    EXPECT_EQ(clipboard->text(), QStringLiteral("3.14"));

    layer->RunCommand(table, miCopyBitmap);
    const QImage image = clipboard->image();
    // The bitmap is the box's size and holds the drawn table's ink.
    EXPECT_EQ(image.size(), QSize(table.Width, table.Height));
    EXPECT_GT(InkIn(image, image.rect()), 50);
}

// Writes a name into row 2 of the page from column 1.
void WriteName(TEditText& page, const std::string& name) {
    // Character i goes to column i+1, so a 40-character name fills columns 1 to 40, as selected
    // below by TRect{1, 2, 40, 2}.
    for (size_t i = 0; i < name.size(); ++i)
        page.WriteChar(uint8_t(name[i]), int(i) + 1, 2);
}

TEST_F(BoxWidgets, ReferenceDialogPastesTypesAndChecksLengths) {
    TObjBox& box = ResultBox("x");
    std::optional<TRect> selection;
    // The dialog asks the layer for the page selection. This function answers with the test's
    // rectangle.
    layer->Selection = [&selection] { return selection; };
    layer->OpenReferenceDialog(box);
    auto* dialog = qobject_cast<TResultMsgDialog*>(layer->ToolWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" Quorbel - Result box reference"));

    // 40 cells do not fit in the 31 a reference holds: refused whole, nothing cut.
    WriteName(*page, std::string(40, 'v'));
    selection = TRect{1, 2, 40, 2};
    // 40 cells are more than the 31 a reference holds, so the paste fails.
    EXPECT_FALSE(dialog->Paste(TReferenceField::Reference));
    EXPECT_EQ(feedback.Messages.back(), "Reference string to long");
    EXPECT_EQ(ReferenceText(box.Reference), "x");

    selection = TRect{1, 2, 20, 2};
    EXPECT_TRUE(dialog->Paste(TReferenceField::Reference));
    EXPECT_EQ(ReferenceLength(box.Reference), 20);
    // A second paste adds ";" and the name, as long as the whole still fits.
    selection = TRect{1, 2, 11, 2};
    // 20 characters, a ";" and 11 more make 32, one over the limit. 10 more make exactly 31.
    EXPECT_FALSE(dialog->Paste(TReferenceField::Reference));
    EXPECT_EQ(ReferenceLength(box.Reference), 20);
    selection = TRect{1, 2, 10, 2};
    EXPECT_TRUE(dialog->Paste(TReferenceField::Reference));
    EXPECT_EQ(ReferenceLength(box.Reference), 31);
    selection = TRect{1, 2, 3, 3};
    // This rectangle spans rows 2 and 3.
    EXPECT_FALSE(dialog->Paste(TReferenceField::Reference));
    EXPECT_EQ(feedback.Messages.back(), "Too many rows selected !");

    // Typed: 31 characters and a 32-character format are taken, one more of either is not.
    struct {
        int Reference, Format;
        const char* Message; // null: taken, the dialog closes
    } const cases[] = {
        {32, 5, "Reference string to long"},
        {31, 33, "Format string to long"},
        {31, 32, nullptr},
    };
    // Typing replaces the reference's picture with a line edit.
    dialog->StartTyping(TReferenceField::Reference);
    EXPECT_TRUE(dialog->ReferenceEdit()->isVisible());
    EXPECT_FALSE(dialog->ReferencePicture()->isVisible());
    QPointer<TResultMsgDialog> open = dialog;
    for (const auto& c : cases) {
        dialog->ReferenceEdit()->setText(QString(c.Reference, QLatin1Char('r')));
        dialog->FormatEdit()->setText(QString(c.Format, QLatin1Char('#')));
        feedback.Messages.clear();
        // A refused case leaves the dialog open with one message. The accepted case closes it and
        // stores both texts.
        EXPECT_EQ(dialog->Ok(), c.Message == nullptr);
        if (c.Message != nullptr) {
            ASSERT_EQ(feedback.Messages.size(), 1u);
            EXPECT_EQ(feedback.Messages[0], c.Message);
            EXPECT_TRUE(dialog->isVisible());
        }
    }
    EXPECT_EQ(ReferenceText(box.Reference), std::string(31, 'r'));
    EXPECT_EQ(box.Format, std::string(32, '#'));
    FlushDeletes();
    // Ok on the accepted case closed the dialog and queued its deletion.
    EXPECT_TRUE(open.isNull());
}

TEST_F(BoxWidgets, AngleDialogTurnsTheBoxOrRefuses) {
    TObjBox& box = ResultBox("x");
    vars.Add("x").SetReal(12.5);
    // Angle is disabled in Grid Sync, so the box goes to Non Sync first.
    layer->RunCommand(box, miNonSync);
    layer->Refresh();
    const int flatHeight = box.Height;
    layer->RunCommand(box, miAngle);
    auto* dialog = qobject_cast<TAngleDialog*>(layer->ToolWindow());
    ASSERT_NE(dialog, nullptr);
    // A new box starts at "0.0".
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("0.0"));

    // A value out of the accepted range and text that is no number are both refused with the same
    // message.
    for (const char* bad : {"100", "-90.5", "abc"}) {
        dialog->Edit()->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(dialog->Ok()) << bad;
        EXPECT_EQ(feedback.Messages.back(), "invalid value");
    }
    dialog->Edit()->setText(QStringLiteral("45"));
    EXPECT_TRUE(dialog->Ok());
    // The angle is stored in tenths of a degree: 45 becomes 450.
    EXPECT_EQ(box.Angle, 450);
    // The turned text needs more height than the flat text did.
    EXPECT_GT(box.Height, flatHeight);
    EXPECT_EQ(Widget(box)->size(), QSize(box.Width, box.Height));
    view->viewport()->grab().save(QStringLiteral("/tmp/r/angle45.png"));
}

TEST_F(BoxWidgets, ObjectSyncChoosesTheParentWithTheMouse) {
    TObjBox& child = ResultBox("x");
    TObjBox& parent = ResultBox("y");
    // The parent is moved away from the child, so the two widgets do not overlap.
    DragWidget(Widget(parent), 120, 80);
    layer->RunCommand(child, miObjectSync);
    TMsgFrame* dialog = layer->ToolWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Sync object box "));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OkButton"));

    // With no box chosen yet, OK reports it and the dialog stays open.
    ok->click();
    EXPECT_EQ(feedback.Messages.back(), "No object box selected");
    EXPECT_TRUE(dialog->isVisible());

    // A press and release on the parent, without a move, chooses it as the parent.
    DragWidget(Widget(parent), 0, 0);
    ok->click();
    EXPECT_EQ(child.Parent, &parent);
    EXPECT_EQ(child.SyncMode, smObjectSync);
    EXPECT_FALSE(dialog->isVisible());

    // The child follows its parent; deleting the parent leaves it in Non Sync where it is.
    const QPoint gap = Widget(child)->pos() - Widget(parent)->pos();
    // The child moves by the same amount, so the gap stays.
    DragWidget(Widget(parent), 40, 30);
    EXPECT_EQ(Widget(child)->pos() - Widget(parent)->pos(), gap);
    layer->RunCommand(parent, miDelete);
    EXPECT_EQ(child.Parent, nullptr);
    EXPECT_EQ(child.SyncMode, smNonSync);
}

TEST_F(BoxWidgets, OneToolWindowAtATimeAndTheDoubleClickOpensTheReference) {
    TObjBox& box = ResultBox("x");
    TNumber field;
    SetGrid(field, {{1, 2}});
    TObjBox& table = boxes.CreateAutomaticBox(*field.Element(0), {nullptr, 3, 4, nullptr}, &vars);
    // An automatic table has no variable name, so its double-click opens no dialog.
    SendMouse(Widget(table), QEvent::MouseButtonDblClick, {2, 2}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(layer->ToolWindow(), nullptr) << "an automatic box names no variable";

    SendMouse(Widget(box), QEvent::MouseButtonDblClick, {2, 2}, Qt::LeftButton, Qt::LeftButton);
    QPointer<TMsgFrame> first = layer->ToolWindow();
    ASSERT_NE(qobject_cast<TResultMsgDialog*>(first.data()), nullptr);
    layer->RunCommand(box, miNonSync);
    // A second tool window closes the first, which is gone once queued deletions are delivered.
    layer->RunCommand(box, miAngle);
    FlushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(qobject_cast<TAngleDialog*>(layer->ToolWindow()), nullptr);
}

// Answers the next colour dialog with a colour.
void PickColor(QColor color) {
    // The handler sets the colour and accepts only when the next modal is a colour dialog.
    test::OnNextModal([color](QWidget* w) {
        if (auto* d = qobject_cast<QColorDialog*>(w)) {
            d->setCurrentColor(color);
            d->accept();
        }
    });
}

TEST_F(BoxWidgets, BackgroundAndFontComeFromTheirDialogs) {
    TObjBox& box = ResultBox("x");
    vars.Add("x").SetReal(2);
    layer->Refresh();
    // The box is made transparent first, to check that choosing a background ends transparency.
    layer->RunCommand(box, miTransparent);
    ASSERT_TRUE(box.Transparent);

    PickColor(QColor(0x20, 0x40, 0xFF));
    layer->RunCommand(box, miBackground);
    // Red 0x20, green 0x40, blue 0xFF are stored with red in the lowest byte: 0xFF4020.
    EXPECT_EQ(box.BackColor, 0xFF4020u);
    EXPECT_FALSE(box.Transparent);
    // The bottom-right pixel shows the new background.
    EXPECT_EQ(Shot(box).pixel(box.Width - 1, box.Height - 1), qRgb(0x20, 0x40, 0xFF));

    // In Grid Sync the box writes in the page font and takes only a colour for it.
    PickColor(QColor(0xFF, 0, 0));
    layer->RunCommand(box, miFont);
    // Pure red is stored as 0x0000FF, red in the lowest byte. The size stays the page's font size.
    EXPECT_EQ(box.BoxFont.Color, 0x0000FFu);
    EXPECT_EQ(box.BoxFont.Size, view->FontSize());

    layer->RunCommand(box, miNonSync);
    // In Non Sync the font dialog is shown. Its face and size are taken, while the colour picked
    // before is kept.
    test::OnNextModal([](QWidget* w) {
        if (auto* d = qobject_cast<QFontDialog*>(w)) {
            d->setCurrentFont(QFont(QStringLiteral("Liberation Sans"), 20));
            d->accept();
        }
    });
    layer->RunCommand(box, miFont);
    EXPECT_EQ(box.BoxFont.Name, "Liberation Sans");
    EXPECT_EQ(box.BoxFont.Size, 20);
    EXPECT_EQ(box.BoxFont.Color, 0x0000FFu);
    // Choosing a font of its own clears the box's DefaultTableFont option.
    EXPECT_EQ(box.Options & BO::DefaultTableFont, 0u);
}

} // namespace
} // namespace quorbel
