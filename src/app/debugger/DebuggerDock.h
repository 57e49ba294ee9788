#pragma once
// The debugger's dock at the left of the main window: four value lists, one above the other,
// each with a grey title bar, a "Name" / "Value" header whose splitter moves the value column,
// and owner-drawn rows of 20 pixels. A click on a field's row shows its elements below it or
// hides them again. The rows are the debugger's list models; the dock only draws them.

#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QWidget>

#include "language/Debug.h"

class QLabel;
class QSplitter;

namespace quorbel {

// The owner-drawn rows of one list.
class TColListBox final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int RowHeight = 20;

    TColListBox(TValueList& list, QWidget* parent);
    // The x position at which values are drawn.
    void SetValueColumn(int x);
    int ValueColumn() const { return valueColumn_; }
    // The model changed: the scroll range follows and the rows are drawn again.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TValueList& list_;
    int valueColumn_ = 70;
};

// TListPanel: title, header and rows.
class TListPanel final : public QWidget {
    Q_OBJECT
public:
    TListPanel(TValueList& list, QWidget* parent);
    TColListBox* Rows() { return rows_; }
    void SetTitle(const QString& title);

private:
    QLabel* title_ = nullptr;
    QSplitter* header_ = nullptr;
    TColListBox* rows_ = nullptr;
};

class TDebuggerDock final : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int DockWidth = 160;

    TDebuggerDock(TDebugger& debugger, QWidget* parent);
    TListPanel* Panel(TDebugListId id) { return panels_[size_t(id)]; }
    // The lists ApplyUpdates changed are drawn again.
    void Refresh(const TDebugApplied& applied);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSplitter* area_ = nullptr;
    TListPanel* panels_[4] = {};
    bool sized_ = false;
};

} // namespace quorbel
