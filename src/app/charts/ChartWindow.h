#pragma once
// The "Result Plot" window of an undocked chart box: the box's picture fills its client area,
// which starts at the box's size. Resizing the window resizes the box and draws the chart
// again; the box's menu opens on the picture as on the page, and "Chart Zoom" lays the live
// chart over the window. Closing the window docks the box again; the box layer closes it
// without docking when the box is deleted.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorbel {

class TBoxLayer;
class TBoxList;
class TBoxWidget;
class TObjBox;

class TUndockedChart : public QWidget {
    Q_OBJECT
public:
    // mainWindow places the window; it is a window of its own that stays on top. widget is the
    // box's own control on the page, hidden while the box is undocked; its chart draws here.
    TUndockedChart(QWidget* mainWindow, TBoxLayer& layer, TBoxList& boxes, TObjBox& box,
                   TBoxWidget& widget, int gridTop);
    ~TUndockedChart() override;

    TObjBox* Box() const { return box_; }
    // The box's chart changed: the picture is drawn again.
    void BoxChanged() { update(); }

    // Runs when the user closes the window; not after Forget.
    std::function<void()> OnClose;
    // The box is gone: the window closes without touching it.
    void Forget();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void LeaveHost();

    TBoxLayer& layer_;
    TBoxList& boxes_;
    TObjBox* box_;
    QPointer<TBoxWidget> widget_;
    bool resizing_ = false;
};

} // namespace quorbel
