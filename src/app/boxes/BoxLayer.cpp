/*
 * Puts the boxes of a TBoxList on a TPageView as one TBoxWidget per rendered box, kept on the
 * view's viewport. The layer takes the list's observer and text-measure slots, keeps the previous
 * ones, forwards every notification to the old observer and puts both back when it is destroyed.
 * Scroll signals and the viewport's paint and resize events re-read the grid geometry. Box
 * notifications then move, show, stack and drop widgets and open or close the undocked table and
 * chart windows. Mouse events from widgets become the list's MouseDown/MouseMove/MouseUp calls,
 * and menu commands go to the list's common items first, then to the dialogs here.
 */
#include "app/boxes/BoxLayer.h"

#include <QClipboard>
#include <QColorDialog>
#include <QEvent>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <unordered_set>

#include "app/PageView.h"
#include "app/boxes/AngleDialog.h"
#include "app/boxes/BoxWidget.h"
#include "app/boxes/MsgFrame.h"
#include "app/boxes/UndockedTable.h"
#include "app/charts/ChartBox.h"
#include "app/charts/ChartMenu.h"
#include "app/charts/ChartWindow.h"
#include "app/dialogs/FrameDialog.h"
#include "worksheet/Clipboard.h"

namespace quorbel {

namespace {

// Packs red into the low byte, green into the next and blue into the third, e.g. QColor(0x12,
// 0x34, 0x56) gives 0x563412, the value the list's colour setters are given here.
uint32_t BgrOf(const QColor& c) {
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// Items whose check mark the menu shows.
bool CheckItem(TMenuSlot slot) {
    // Only these slots get a checkable action, so a Checked flag on any other slot is not shown.
    switch (slot) {
    case miTransparent:
    case miSendToBack:
    case miBringToFront:
    case miUndocked:
    case miVertical:
    case miGridSync:
    case miObjectSync:
    case miNonSync:
        return true;
    default:
        return false;
    }
}

} // namespace

TBoxLayer::TBoxLayer(TPageView* view, TBoxList& boxes, IVariableSource* vars)
    : view_(view), boxes_(boxes), vars_(vars), next_(boxes.Observer),
      previousMeasure_(boxes.Measure) {
    // The old observer stays in next_ so every notification reaches it too; the destructor
    // restores it.
    boxes_.Observer = this;
    // The box list measures its texts in the fonts the widgets draw them with.
    boxes_.Measure = &measure_;
    // The filter catches viewport paints and resizes, which show font, column, row and grid-line
    // changes that no scroll signal reports.
    view->viewport()->installEventFilter(this);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TBoxLayer::ViewChanged);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &TBoxLayer::ViewChanged);
    // Recording the font size here means a later font change is judged against it, while this
    // first read never counts as one.
    ReadView();
    SyncAll();
}

TBoxLayer::~TBoxLayer() {
    // The list outlives the layer, so it gets its earlier observer and measure back before
    // anything else is torn down.
    boxes_.Observer = next_;
    boxes_.Measure = previousMeasure_;
    // Open windows are told to Forget before the layer goes; the QPointer checks skip any already
    // destroyed.
    if (tool_) tool_->Forget();
    for (auto& [box, window] : undocked_)
        if (window) window->Forget();
    for (auto& [box, window] : chartWindows_)
        if (window) window->Forget();
    for (auto& [box, widget] : widgets_)
        delete widget.data();
}

// --- following the view ----------------------------------------------------------------------

bool TBoxLayer::ReadView() {
    if (!view_) return false;
    const TGridGeometry g = view_->Geometry();
    // Clamped to 1 so a zero pitch cannot divide by zero below.
    const int pitchX = std::max(1, g.PitchX()), pitchY = std::max(1, g.PitchY());
    const int scrollX = -g.OriginX, scrollY = -g.OriginY;
    TGridView& v = boxes_.View;
    v.ColWidth = g.ColWidth;
    v.RowHeight = g.RowHeight;
    v.LineWidth = g.GridLines ? 1 : 0;
    v.GridLines = g.GridLines;
    // The box list counts from the top-left visible cell; a part of a cell scrolled away is
    // the widgets' own offset.
    v.LeftCol = scrollX / pitchX;
    v.TopRow = scrollY / pitchY;
    // Example: pitchX 80, scrolled 200 px: LeftCol is 2 and origin_.x is 160 - 200 = -40, so a box
    // at Left 100 lands at viewport x 60.
    origin_ = QPoint(v.LeftCol * pitchX - scrollX, v.TopRow * pitchY - scrollY);
    v.PageFont = {"Courier New", 0, view_->FontSize(), 0, ColorBlack};
    // False on the first read, when fontSize_ is still 0, and whenever the size is unchanged.
    const bool fontChanged = fontSize_ != 0 && fontSize_ != view_->FontSize();
    fontSize_ = view_->FontSize();
    // Remembered so eventFilter can tell whether the view changed since this read.
    colWidth_ = g.ColWidth;
    rowHeight_ = g.RowHeight;
    gridLines_ = g.GridLines;
    return fontChanged;
}

void TBoxLayer::ViewChanged() {
    if (!view_) return;
    // A new font size re-drops the boxes in Grid Sync onto the cells they now lie on.
    const bool redrop = ReadView();
    boxes_.RepositionAll(redrop);
}

bool TBoxLayer::eventFilter(QObject* watched, QEvent* event) {
    if (view_ && watched == view_->viewport() &&
        (event->type() == QEvent::Paint || event->type() == QEvent::Resize)) {
        const TGridGeometry g = view_->Geometry();
        if (view_->FontSize() != fontSize_ || g.ColWidth != colWidth_ ||
            g.RowHeight != rowHeight_ || g.GridLines != gridLines_)
            ViewChanged();
        else if (event->type() == QEvent::Resize)
            for (const auto& [box, widget] : widgets_)
                if (widget) ShowIfOnScreen(*box, *widget);
    }
    // The event is never consumed; the view still paints and resizes normally.
    return QObject::eventFilter(watched, event);
}

QPoint TBoxLayer::GridOrigin() const {
    return origin_;
}

QWidget* TBoxLayer::MainWindow() const {
    return view_ ? view_->window() : nullptr;
}

void TBoxLayer::Refresh() {
    if (vars_ != nullptr) boxes_.RefreshBoxes(*vars_);
}

// --- widgets ---------------------------------------------------------------------------------

TBoxWidget* TBoxLayer::WidgetOf(const TObjBox* box) const {
    auto it = widgets_.find(box);
    return it != widgets_.end() ? it->second.data() : nullptr;
}

TBoxWidget& TBoxLayer::WidgetFor(TObjBox& box) {
    if (TBoxWidget* w = WidgetOf(&box)) return *w;
    // The widget is a child of the viewport and is keyed by the box's address.
    auto* w = new TBoxWidget(*this, box, view_->viewport());
    widgets_[&box] = w;
    // A whole list of new widgets is stacked once, when SyncAll has made them all.
    if (!syncing_) Restack();
    return *w;
}

void TBoxLayer::Place(TObjBox& box, TBoxWidget& widget) {
    // Any running hop (started after an Object Sync choice) stops before the widget is moved.
    widget.StopHop();
    // Box coordinates count from the top-left visible cell, so the partial-cell offset in origin_
    // is added; zero sizes are clamped to one pixel.
    widget.setGeometry(box.Left + origin_.x(), box.Top + origin_.y(), std::max(1, box.Width),
                       std::max(1, box.Height));
    ShowIfOnScreen(box, widget);
    widget.update();
}

// Only the boxes over the visible part of the page are shown: painting the page costs every
// shown widget a pass over its shown siblings.
void TBoxLayer::ShowIfOnScreen(const TObjBox& box, TBoxWidget& widget) {
    // An undocked box is never shown on the page, whatever its position.
    widget.setVisible(!box.Undocked && widget.geometry().intersects(view_->viewport()->rect()));
}

void TBoxLayer::DropWidget(const TObjBox* box) {
    auto it = widgets_.find(box);
    if (it == widgets_.end()) return;
    if (TBoxWidget* w = it->second) {
        // Freed later: the box may be deleted from inside one of its widget's own handlers.
        w->Forget();
        w->hide();
        w->deleteLater();
    }
    // The entry goes even when its QPointer is already null.
    widgets_.erase(it);
}

void TBoxLayer::CloseWindowsOf(const TObjBox* box) {
    // A tool window of this box is told to Forget rather than closed.
    if (tool_ && tool_->Box() == box) tool_->Forget();
    auto it = undocked_.find(box);
    if (it == undocked_.end()) return;
    QPointer<TUndockedTable> window = it->second;
    // Erased before Forget, so anything Forget triggers, such as the window's OnClose erasing the
    // same key, cannot leave the iterator dangling.
    undocked_.erase(it);
    if (window) window->Forget();
}

void TBoxLayer::CloseChartWindow(const TObjBox* box) {
    auto it = chartWindows_.find(box);
    if (it == chartWindows_.end()) return;
    QPointer<TUndockedChart> window = it->second;
    chartWindows_.erase(it);
    if (window) window->Forget();
}

void TBoxLayer::SyncChartWindow(TObjBox& box) {
    TUndockedChart* window = ChartWindow(&box);
    // A docked chart loses its window; an undocked one refreshes its window or gets a new one.
    if (!box.Undocked) {
        CloseChartWindow(&box);
        return;
    }
    if (window != nullptr) {
        window->BoxChanged();
        return;
    }
    // The viewport's top in main-window coordinates, or 0 when there is no main window.
    const int gridTop =
        MainWindow() != nullptr ? view_->viewport()->mapTo(MainWindow(), QPoint()).y() : 0;
    window = new TUndockedChart(MainWindow(), *this, boxes_, box, WidgetFor(box), gridTop);
    chartWindows_[&box] = window;
    // Closing the window docks the box again, but only if the box still exists and is still
    // undocked; the map entry goes first.
    window->OnClose = [this, b = &box] {
        chartWindows_.erase(b);
        if (boxes_.Contains(b) && b->Undocked) boxes_.Dock(*b);
    };
    window->show();
}

TUndockedChart* TBoxLayer::ChartWindow(const TObjBox* box) const {
    auto it = chartWindows_.find(box);
    return it != chartWindows_.end() ? it->second.data() : nullptr;
}

void TBoxLayer::SyncAll() {
    if (!view_) return;
    // Every widget, window or tool whose box is not in the list now is closed or dropped. A box
    // listed twice in gone is harmless, since each close returns early once the entry is gone.
    std::unordered_set<const TObjBox*> live;
    live.reserve(boxes_.Boxes().size());
    for (const auto& b : boxes_.Boxes())
        live.insert(b.get());
    std::vector<const TObjBox*> gone;
    for (const auto& [box, widget] : widgets_)
        if (!live.contains(box)) gone.push_back(box);
    for (const auto& [box, window] : undocked_)
        if (!live.contains(box)) gone.push_back(box);
    for (const auto& [box, window] : chartWindows_)
        if (!live.contains(box)) gone.push_back(box);
    if (tool_ && tool_->Box() != nullptr && !live.contains(tool_->Box()))
        gone.push_back(tool_->Box());
    for (const TObjBox* box : gone) {
        CloseChartWindow(box);
        CloseWindowsOf(box);
        DropWidget(box);
    }
    // Geometry is re-read so every box below is placed against the current view.
    ReadView();
    // While syncing_ is set, WidgetFor and StackingChanged do not restack; the single Restack
    // below does it for all.
    syncing_ = true;
    for (const auto& b : boxes_.Boxes())
        if (b->IsRendered()) BoxChanged(*b);
    syncing_ = false;
    Restack();
}

// --- the box list's news ---------------------------------------------------------------------

void TBoxLayer::BoxUndoStep() {
    if (next_ != nullptr) next_->BoxUndoStep();
}

void TBoxLayer::BoxChanged(TObjBox& box) {
    // The earlier observer hears of every change, even for boxes that are not rendered or when the
    // view is gone.
    if (next_ != nullptr) next_->BoxChanged(box);
    if (!view_ || !box.IsRendered()) return;
    // The first change of a rendered box creates its widget.
    Place(box, WidgetFor(box));
    // Chart boxes use the chart window; all others use the table window handled below.
    if (box.IsChart) {
        SyncChartWindow(box);
        return;
    }

    auto it = undocked_.find(&box);
    TUndockedTable* window = it != undocked_.end() ? it->second.data() : nullptr;
    // A docked box loses its table window.
    if (!box.Undocked) {
        if (it != undocked_.end()) {
            undocked_.erase(it);
            if (window != nullptr) window->Forget();
        }
        return;
    }
    if (window != nullptr) {
        window->BoxChanged();
        return;
    }
    const int gridTop =
        MainWindow() != nullptr ? view_->viewport()->mapTo(MainWindow(), QPoint()).y() : 0;
    // Same creation and close handling as the chart window in SyncChartWindow.
    window = new TUndockedTable(MainWindow(), box, gridTop);
    undocked_[&box] = window;
    window->OnClose = [this, b = &box] {
        undocked_.erase(b);
        if (boxes_.Contains(b) && b->Undocked) boxes_.Dock(*b);
    };
    window->show();
}

void TBoxLayer::BoxDeleting(TObjBox& box) {
    // Windows and the widget go before the earlier observer hears of the deletion.
    CloseChartWindow(&box);
    CloseWindowsOf(&box);
    DropWidget(&box);
    if (next_ != nullptr) next_->BoxDeleting(box);
}

void TBoxLayer::BoxContentChanged(TObjBox& box) {
    if (next_ != nullptr) next_->BoxContentChanged(box);
    if (TBoxWidget* w = WidgetOf(&box)) {
        // A chart box's chart is invalidated before the widget is asked to repaint.
        if (box.IsChart) w->Chart().Invalidate();
        w->update();
    }
    if (TUndockedChart* window = ChartWindow(&box)) window->BoxChanged();
}

void TBoxLayer::StackingChanged() {
    if (next_ != nullptr) next_->StackingChanged();
    // During SyncAll the stacking is left to its single Restack at the end.
    if (!syncing_) Restack();
}

void TBoxLayer::Restack() {
    if (!view_) return;
    // Each raise() searches and moves in the viewport's list of children: only the widgets
    // from the first one out of place upward are raised, so that new boxes on top and an
    // unchanged order cost one pass.
    std::vector<TBoxWidget*> wanted;
    wanted.reserve(widgets_.size());
    // wanted follows the list's stacking order, bottom first, since each raise() puts a widget on
    // top.
    for (TObjBox* box : boxes_.StackOrder())
        if (TBoxWidget* w = WidgetOf(box)) wanted.push_back(w);
    size_t inPlace = 0;
    for (QObject* child : view_->viewport()->children()) {
        if (inPlace == wanted.size()) break;
        auto* w = qobject_cast<TBoxWidget*>(child);
        if (w == nullptr) continue;
        // Example: children A, B, C and wanted A, C, B: A matches, B does not, so C and then B are
        // raised, giving A, C, B. Non-box children are skipped.
        if (w != wanted[inPlace]) break;
        ++inPlace;
    }
    for (size_t i = inPlace; i < wanted.size(); ++i)
        wanted[i]->raise();
}

// --- mouse -----------------------------------------------------------------------------------

TObjBox* TBoxLayer::Live(TBoxWidget& widget) const {
    TObjBox* box = widget.Box();
    // The widget may outlive its box, so the box's pointer is only used once the list still
    // contains it.
    return box != nullptr && boxes_.Contains(box) ? box : nullptr;
}

void TBoxLayer::MousePress(TBoxWidget& widget, QMouseEvent* event) {
    TObjBox* box = Live(widget);
    if (box == nullptr || event->button() != Qt::LeftButton) return;
    const QPoint g = event->globalPosition().toPoint();
    boxes_.MouseDown(*box, true, {g.x(), g.y()});
}

void TBoxLayer::MouseMove(TBoxWidget& widget, QMouseEvent* event) {
    TObjBox* box = Live(widget);
    if (box == nullptr) return;
    const QPoint g = event->globalPosition().toPoint();
    const QPoint local = event->position().toPoint();
    // The list decides the cursor; Unchanged leaves the widget's current one in place.
    switch (boxes_.MouseMove(*box, {g.x(), g.y()}, {local.x(), local.y()})) {
    case TBoxCursor::Unchanged:
        break;
    case TBoxCursor::Default:
        widget.unsetCursor();
        break;
    case TBoxCursor::Move:
        widget.setCursor(Qt::SizeAllCursor);
        break;
    case TBoxCursor::SizeDiagonal:
        widget.setCursor(Qt::SizeFDiagCursor);
        break;
    }
}

void TBoxLayer::MouseRelease(TBoxWidget& widget, QMouseEvent* event) {
    TObjBox* box = Live(widget);
    if (box == nullptr || event->button() != Qt::LeftButton || !box->Dragging) return;
    // Read before MouseUp, so the check below sees whether an Object Sync choice was running
    // during this drag.
    const bool choosing = boxes_.ObjectSyncActive();
    widget.unsetCursor();
    boxes_.MouseUp(*box, true);
    // MouseUp may have removed the box from the list.
    if (!boxes_.Contains(box)) return;
    // If the dropped box is now the Object Sync candidate, its widget hops by the list's offsets.
    if (choosing && boxes_.ObjectSyncCandidate() == box) {
        if (TBoxWidget* w = WidgetOf(box)) w->Hop(TBoxList::HopOffsets());
    }
}

void TBoxLayer::MouseDoubleClick(TBoxWidget& widget, QMouseEvent* event) {
    TObjBox* box = Live(widget);
    if (box == nullptr || event->button() != Qt::LeftButton) return;
    // A double click opens the reference dialog only where the menu model shows that item.
    if (box->Menu[miReference].Visible) OpenReferenceDialog(*box);
}

void TBoxLayer::ContextMenu(TBoxWidget& widget, const QPoint& globalPos) {
    TObjBox* box = Live(widget);
    if (box == nullptr) return;
    // The menu runs modally; each action re-checks that its box still exists before running.
    QMenu menu(&widget);
    BuildMenu(*box, menu);
    menu.exec(globalPos);
}

// --- the context menu ------------------------------------------------------------------------

bool TBoxLayer::Implemented(const TObjBox& box, TMenuSlot slot) {
    // A box that is not rendered has no item this layer runs.
    if (!box.IsRendered()) return false;
    switch (slot) {
    case miReference:
    case miBackground:
    case miTransparent:
    case miSendToBack:
    case miBringToFront:
    case miGridSync:
    case miObjectSync:
    case miNonSync:
    case miCopyBitmap:
    case miCopyData:
    case miDelete:
    case miSeparator1:
    case miSeparator2:
    case miSeparator3:
    case miSeparator4:
    case miSeparator5:
        return true;
    case miFont:
        return !box.IsChart;
    case miUndocked:
        return box.IsResultBox() || box.IsChart;
    case miVertical:
    case miAngle:
        return box.IsResultBox();
    default:
        // Every other slot is run only on chart boxes, and only when it is a chart slot.
        return box.IsChart && IsChartSlot(slot);
    }
}

void TBoxLayer::BuildMenu(TObjBox& box, QMenu& menu) {
    // Slots are walked in their numeric order, which is the menu's order.
    for (int s = 0; s < MenuSlots; ++s) {
        const TMenuSlot slot = TMenuSlot(s);
        const TMenuItemState& item = box.Menu[slot];
        if (!item.Visible || !Implemented(box, slot)) continue;
        // Chart-specific items are added by AddChartItems; when it adds one, nothing else is added
        // for that slot.
        if (AddChartItems(boxes_, box, WidgetOf(&box), slot, menu)) continue;
        const std::string_view caption = box.Menu.Caption(slot);
        if (caption == MenuSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(BoxText(caption, {}));
        // The slot index rides on the action as its data.
        action->setData(s);
        action->setEnabled(item.Enabled);
        if (CheckItem(slot)) {
            action->setCheckable(true);
            action->setChecked(item.Checked);
        }
        connect(action, &QAction::triggered, this, [this, b = &box, slot] {
            // The box pointer is captured and checked against the list when the action fires.
            if (boxes_.Contains(b)) RunCommand(*b, slot);
        });
    }
}

void TBoxLayer::RunCommand(TObjBox& box, TMenuSlot slot) {
    const TMenuItemState& item = box.Menu[slot];
    // The same checks as in BuildMenu, since RunCommand is public and may be called without a
    // menu.
    if (!item.Visible || !item.Enabled || !Implemented(box, slot)) return;
    // Items the list runs itself are done there; the switch covers only what needs this layer's
    // windows and dialogs.
    if (boxes_.RunCommonItem(box, slot)) return;
    switch (slot) {
    case miReference:
        OpenReferenceDialog(box);
        break;
    case miFont:
        ChooseFont(box);
        break;
    case miBackground:
        ChooseBackground(box);
        break;
    case miUndocked:
        ToggleUndocked(box);
        break;
    case miVertical:
        boxes_.ToggleVertical(box);
        break;
    case miAngle:
        OpenAngleDialog(box);
        break;
    case miGridSync:
        boxes_.SetGridSync(box);
        break;
    case miObjectSync:
        OpenSyncDialog(box);
        break;
    case miNonSync:
        boxes_.SetNonSync(box);
        break;
    case miCopyBitmap:
        CopyBitmap(box);
        break;
    case miCopyData:
        CopyData(box);
        break;
    case miSettings:
        OpenChartAxes(MainWindow(), boxes_, box);
        break;
    case miChartZoom:
        if (TBoxWidget* w = WidgetOf(&box)) ToggleChartZoom(boxes_, box, *w);
        break;
    case miPrint:
        if (TBoxWidget* w = WidgetOf(&box)) PrintChartBox(MainWindow(), box, *w);
        break;
    default:
        break;
    }
}

// --- the commands ----------------------------------------------------------------------------

void TBoxLayer::OpenTool(TMsgFrame* frame) {
    // One tool window at a time: the one open now goes first.
    if (tool_) tool_->close();
    // tool_ is a QPointer, so it becomes null once the frame is destroyed.
    tool_ = frame;
    frame->show();
}

void TBoxLayer::OpenReferenceDialog(TObjBox& box) {
    OpenTool(new TResultMsgDialog(MainWindow(), boxes_, box, Selection));
}

void TBoxLayer::OpenAngleDialog(TObjBox& box) {
    OpenTool(new TAngleDialog(MainWindow(), boxes_, box));
}

void TBoxLayer::OpenSyncDialog(TObjBox& box) {
    auto* frame = new TMsgFrame(MainWindow(), QStringLiteral("Sync object box "), 270, 180, &box);
    frame->setObjectName(QStringLiteral("SyncMsg"));
    frame->AddFrame(12, 12, 240, 96);
    frame->AddLabel(QStringLiteral("Select the parent object box"), 30, 48, 10);
    QPushButton* ok = frame->AddButton(QStringLiteral("OK"), 92, 116);
    ok->setObjectName(QStringLiteral("OkButton"));
    QPushButton* cancel = frame->AddButton(QStringLiteral("Cancel"), 177, 116);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    OpenTool(frame);
    // Begun after OpenTool has closed any earlier tool window, which may itself be a Sync window.
    boxes_.BeginObjectSync(box);
    // Closing without a confirmed choice cancels the sync.
    frame->OnClose = [this] { boxes_.CancelObjectSync(); };
    connect(ok, &QPushButton::clicked, frame, [this, frame] {
        // When confirmation fails the window stays open; on success OnClose is cleared first, so
        // closing does not cancel the confirmed sync.
        if (!boxes_.ConfirmObjectSync()) return;
        frame->OnClose = nullptr;
        frame->close();
    });
    connect(cancel, &QPushButton::clicked, frame, &QWidget::close);
}

void TBoxLayer::ChooseBackground(TObjBox& box) {
    const QColor color = QColorDialog::getColor(ColorFromBgr(box.BackColor), MainWindow());
    // The dialog is modal, but a calculation may have replaced the boxes meanwhile.
    if (!color.isValid() || !boxes_.Contains(&box)) return;
    boxes_.SetBackground(box, BgrOf(color));
}

void TBoxLayer::ChooseFont(TObjBox& box) {
    // Some boxes take only a font colour, so they get a colour dialog instead of the font dialog.
    if (boxes_.FontTakesColorOnly(box)) {
        const QColor color = QColorDialog::getColor(ColorFromBgr(box.BoxFont.Color), MainWindow());
        if (!color.isValid() || !boxes_.Contains(&box)) return;
        boxes_.SetFontColor(box, BgrOf(color));
        return;
    }
    QFont initial(BoxText(box.BoxFont.Name, {}));
    initial.setPointSize(std::max(1, box.BoxFont.Size));
    initial.setBold(box.BoxFont.Style & FS::Bold);
    initial.setItalic(box.BoxFont.Style & FS::Italic);
    initial.setUnderline(box.BoxFont.Style & FS::Underline);
    initial.setStrikeOut(box.BoxFont.Style & FS::StrikeOut);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, MainWindow());
    if (!ok || !boxes_.Contains(&box)) return;
    TObjFont font;
    font.Name = CellBytesOf(chosen.family());
    // A family named Symbol, in any case, gets SymbolCharset; all others get charset 0.
    font.Charset = chosen.family().toUpper() == QStringLiteral("SYMBOL") ? SymbolCharset : 0;
    // A font sized in pixels has no point size (pointSize() is -1), so the box keeps its old size.
    font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : box.BoxFont.Size;
    font.Style = uint8_t((chosen.bold() ? FS::Bold : 0) | (chosen.italic() ? FS::Italic : 0) |
                         (chosen.underline() ? FS::Underline : 0) |
                         (chosen.strikeOut() ? FS::StrikeOut : 0));
    // The font dialog has no colour, so the box's font colour is kept.
    font.Color = box.BoxFont.Color;
    boxes_.SetFont(box, font);
}

void TBoxLayer::CopyBitmap(TObjBox& box) {
    // Plot and chart boxes copy their widget's image; other boxes, and plots or charts without a
    // widget, copy a rendering of the box picture.
    if (TBoxWidget* w = box.IsPlot || box.IsChart ? WidgetOf(&box) : nullptr) {
        QGuiApplication::clipboard()->setImage(box.IsPlot ? w->PlotImage() : w->ChartImage());
        return;
    }
    QGuiApplication::clipboard()->setImage(RenderBoxPicture(box.Picture));
}

void TBoxLayer::CopyData(TObjBox& box) {
    const std::string text = boxes_.CopyData(box);
    // The list's text goes through ClipboardTextToUtf8 before it becomes a QString.
    QGuiApplication::clipboard()->setText(QString::fromStdString(ClipboardTextToUtf8(text)));
}

void TBoxLayer::ToggleUndocked(TObjBox& box) {
    if (box.Undocked)
        boxes_.Dock(box);
    else
        boxes_.Undock(box);
}

TUndockedTable* TBoxLayer::UndockWindow(const TObjBox* box) const {
    auto it = undocked_.find(box);
    return it != undocked_.end() ? it->second.data() : nullptr;
}

} // namespace quorbel
