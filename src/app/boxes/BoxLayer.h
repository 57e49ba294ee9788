#pragma once
// TBoxLayer: the rendered boxes of the box list as widgets over the page view. The window
// makes one for its page view and box list; from then on the layer
//  - keeps a TBoxWidget on the view's viewport for every rendered box, placed from the box's
//    anchor, following scrolling, grid lines and the page font size;
//  - is the one mouse handler of all boxes (moving, resizing, the Object Sync choice);
//  - builds each box's context menu from the core menu model and runs its commands, with the
//    tool windows (reference, angle, Object Sync), the colour and font dialogs, the clipboard
//    and the undocked "Result Table" windows;
//  - listens to the box list (IBoxObserver) and passes everything on to the observer that was
//    installed before it, so the undo list still hears of every box command.
// Tool and undocked windows of a box close when the box is deleted.

#include <QObject>
#include <QPointer>

#include <map>
#include <optional>

#include "app/boxes/BoxPainter.h"
#include "app/boxes/ResultMsgDialog.h"
#include "boxes/ObjectBoxes.h"

class QMenu;
class QMouseEvent;

namespace quorbel {

class TBoxWidget;
class TMsgFrame;
class TPageView;
class TUndockedTable;
class TUndockedChart;

class TBoxLayer : public QObject, private IBoxObserver {
    Q_OBJECT
public:
    // vars may be null until the first calculation; boxes must outlive the layer.
    TBoxLayer(TPageView* view, TBoxList& boxes, IVariableSource* vars = nullptr);
    ~TBoxLayer() override;

    void SetVariables(IVariableSource* vars) { vars_ = vars; }
    // Every box looks its variable up again and draws what it finds.
    void Refresh();
    // The view scrolled, changed its grid lines or its font size: the boxes follow. Scrolling
    // and repaints are noticed without this call.
    void ViewChanged();
    // A widget for every rendered box, none for boxes that are gone (after a whole worksheet
    // was loaded or replaced).
    void SyncAll();

    // The page's selection, for "Paste" in the reference dialog.
    TSelectionSource Selection;

    TBoxWidget* WidgetOf(const TObjBox* box) const;
    // Where the grid point (0, 0) of the box list lies in the viewport.
    QPoint GridOrigin() const;

    // --- the context menu ------------------------------------------------------------------

    // The items the box's menu model shows, of those this layer can run.
    void BuildMenu(TObjBox& box, QMenu& menu);
    static bool Implemented(const TObjBox& box, TMenuSlot slot);
    void RunCommand(TObjBox& box, TMenuSlot slot);

    void OpenReferenceDialog(TObjBox& box);
    void OpenAngleDialog(TObjBox& box);
    void OpenSyncDialog(TObjBox& box);
    void ChooseBackground(TObjBox& box);
    void ChooseFont(TObjBox& box);
    void CopyBitmap(TObjBox& box);
    void CopyData(TObjBox& box);
    void ToggleUndocked(TObjBox& box);

    // The one tool window open now, if any.
    TMsgFrame* ToolWindow() const { return tool_; }
    TUndockedTable* UndockWindow(const TObjBox* box) const;
    // The "Result Plot" window of an undocked chart box.
    TUndockedChart* ChartWindow(const TObjBox* box) const;

    // --- mouse, from the box widgets ----------------------------------------------------------

    void MousePress(TBoxWidget& widget, QMouseEvent* event);
    void MouseMove(TBoxWidget& widget, QMouseEvent* event);
    void MouseRelease(TBoxWidget& widget, QMouseEvent* event);
    void MouseDoubleClick(TBoxWidget& widget, QMouseEvent* event);
    void ContextMenu(TBoxWidget& widget, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // IBoxObserver
    void BoxUndoStep() override;
    void BoxChanged(TObjBox& box) override;
    void BoxDeleting(TObjBox& box) override;
    void BoxContentChanged(TObjBox& box) override;
    void StackingChanged() override;

    TObjBox* Live(TBoxWidget& widget) const;
    TBoxWidget& WidgetFor(TObjBox& box);
    // The widgets' order on the viewport follows the list's stacking order.
    void Restack();
    void ShowIfOnScreen(const TObjBox& box, TBoxWidget& widget);
    void Place(TObjBox& box, TBoxWidget& widget);
    void OpenTool(TMsgFrame* frame);
    void CloseWindowsOf(const TObjBox* box);
    void CloseChartWindow(const TObjBox* box);
    // An undocked chart box has its window, a docked one none.
    void SyncChartWindow(TObjBox& box);
    void DropWidget(const TObjBox* box);
    bool ReadView();
    QWidget* MainWindow() const;

    QPointer<TPageView> view_;
    TBoxList& boxes_;
    IVariableSource* vars_;
    IBoxObserver* next_;
    ITextMeasure* previousMeasure_;
    TQtTextMeasure measure_;
    std::map<const TObjBox*, QPointer<TBoxWidget>> widgets_;
    std::map<const TObjBox*, QPointer<TUndockedTable>> undocked_;
    std::map<const TObjBox*, QPointer<TUndockedChart>> chartWindows_;
    QPointer<TMsgFrame> tool_;
    int fontSize_ = 0;
    int colWidth_ = 0, rowHeight_ = 0;
    bool gridLines_ = false;
    QPoint origin_;
    // SyncAll is making widgets for a whole list: they are stacked once at its end.
    bool syncing_ = false;
};

} // namespace quorbel
