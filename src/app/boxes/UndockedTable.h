#pragma once
// The "Result Table" window of an undocked result box: the box's picture beside header
// panels with the column and row numbers of its table, and scroll bars when the picture does
// not fit. Closing the window docks the box again; the box layer closes it without docking
// when the box is deleted.

#include <QWidget>

#include <functional>

#include "app/boxes/BoxPainter.h"
#include "boxes/ObjectBoxes.h"

class QScrollBar;

namespace quorbel {

class TUndockedTable : public QWidget {
    Q_OBJECT
public:
    // mainWindow places the window; it is a window of its own that stays on top.
    TUndockedTable(QWidget* mainWindow, TObjBox& box, int gridTop);

    TObjBox* Box() const { return box_; }
    // The box's picture or table changed: headers and bars follow.
    void BoxChanged();
    const TUndockTableLayout& Layout() const { return layout_; }
    QScrollBar* HorizontalBar() const { return hbar_; }
    QScrollBar* VerticalBar() const { return vbar_; }
    QWidget* PictureArea() const { return area_; }

    // Runs when the user closes the window; not after Forget.
    std::function<void()> OnClose;
    // The box is gone: the window closes without touching it.
    void Forget();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TTablePart;
    void Arrange();
    const TTableLayout& Table() const;
    TObjFont HeaderFont() const;

    TObjBox* box_;
    TQtTextMeasure measure_;
    TUndockTableLayout layout_;
    TTableLayout noTable_; // a single value: no headers
    QWidget* corner_ = nullptr;
    QWidget* columns_ = nullptr;
    QWidget* rows_ = nullptr;
    QWidget* area_ = nullptr;
    QWidget* hpanel_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
};

} // namespace quorbel
