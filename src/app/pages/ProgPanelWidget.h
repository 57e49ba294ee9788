#pragma once
// The program panel: a narrow strip on the right of a program page with one entry for every
// function the page declares. A click writes "page.function" into the input, a double click
// the parameter list; dragging scrolls the strip.

#include <QLabel>
#include <QWidget>
#include <vector>

#include "pages/ProgPanel.h"

class QMenu;

namespace quorbel {

class TProgPanelEntry : public QLabel {
    Q_OBJECT
public:
    TProgPanelEntry(const TFunctionEntry& entry, QWidget* parent);
    const TFunctionEntry& Function() const { return entry_; }

signals:
    void Clicked(const QString& name);
    void DoubleClicked(const QString& params);
    void Dragged(int dy);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TFunctionEntry entry_;
    int pressY_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
};

class TProgPanel : public QWidget {
    Q_OBJECT
public:
    explicit TProgPanel(QWidget* parent = nullptr);

    void SetEntries(const std::vector<TFunctionEntry>& entries);
    // The function panel's button height and font size.
    void SetEntryMetrics(int height, int fontSize);
    int EntryCount() const { return int(entries_.size()); }
    TProgPanelEntry* Entry(int index) const { return entries_[size_t(index)]; }
    // How far the entries are scrolled up, in pixels.
    int ScrollOffset() const;
    QMenu* Menu() const { return menu_; }

signals:
    void FunctionClicked(const QString& name);
    void ParamsClicked(const QString& params);
    void RemakeRequested();

private:
    void Layout();
    void ScrollBy(int dy);

    QWidget* inner_;
    QMenu* menu_;
    std::vector<TProgPanelEntry*> entries_;
    int entryHeight_ = 22;
    int fontSize_ = 8;
};

} // namespace quorbel
