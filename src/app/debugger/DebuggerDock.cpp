/*
 * Draws the debugger's four value lists in a left dock. TDebuggerDock stacks one TListPanel per
 * list in a vertical splitter, and each panel pairs a title, a two-part header and a TColListBox.
 * The rows widget paints straight from its TValueList with no item model, and the scroll bar value
 * is the index of the first row drawn. A click asks the list to toggle that row, and the header
 * splitter's position is the x where values are drawn. Refresh redraws only the panels whose list
 * is marked changed.
 */
#include "app/debugger/DebuggerDock.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace quorbel {

namespace {

QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// ---- the rows -------------------------------------------------------------------------------

TColListBox::TColListBox(TValueList& list, QWidget* parent)
    : QAbstractScrollArea(parent), list_(list) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void TColListBox::SetValueColumn(int x) {
    valueColumn_ = x;
    viewport()->update();
}

void TColListBox::Refresh() {
    // visible is at least 1, even for a viewport shorter than a row. With 10 lines and 5 visible
    // rows the range is 0 to 5, so the last page is full.
    const int visible = std::max(1, viewport()->height() / RowHeight);
    verticalScrollBar()->setRange(0, std::max(0, list_.Count() - visible));
    verticalScrollBar()->setPageStep(visible);
    viewport()->update();
}

void TColListBox::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const int first = verticalScrollBar()->value();
    const QFontMetrics fm(font());
    const int blank = fm.horizontalAdvance(u' ');
    const auto& lines = list_.Lines();
    for (int row = first; row < int(lines.size()); ++row) {
        const int y = (row - first) * RowHeight;
        if (y > viewport()->height()) break;
        const TDebugLine& line = lines[size_t(row)];
        const QRect r(0, y, viewport()->width(), RowHeight);
        p.fillRect(r, palette().base());
        // Element rows are indented by two blanks per level.
        const int indent = line.ElementRow ? 2 * blank * line.Level : 0;
        p.setPen(palette().text().color());
        // The name ends 4 pixels before the value column, so a long name is clipped rather than
        // running into the value.
        p.drawText(QRect(2 + indent, y, valueColumn_ - 4 - indent, RowHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, FromUtf8(line.Name));
        p.drawText(QRect(valueColumn_, y, r.width() - valueColumn_, RowHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, FromUtf8(line.Value));
    }
}

void TColListBox::mousePressEvent(QMouseEvent* event) {
    // Rows count from the first visible one: at scroll value 3, a click at y 45 hits row 3 + 45 /
    // 20 = 5.
    const int row = verticalScrollBar()->value() + int(event->position().y()) / RowHeight;
    // Toggle reports whether rows were shown or hidden, and only then do the scroll range and
    // drawing follow.
    if (list_.Toggle(row)) Refresh();
}

// ---- one list -------------------------------------------------------------------------------

TListPanel::TListPanel(TValueList& list, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    title_ = new QLabel(FromUtf8(list.Title), this);
    title_->setObjectName(QStringLiteral("ListTitle"));
    title_->setAutoFillBackground(true);
    QPalette pal = title_->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    pal.setColor(QPalette::WindowText, Qt::black);
    title_->setPalette(pal);
    title_->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(title_);

    header_ = new QSplitter(Qt::Horizontal, this);
    auto* name = new QLabel(QStringLiteral("Name"), header_);
    auto* value = new QLabel(QStringLiteral("Value"), header_);
    name->setContentsMargins(2, 0, 0, 0);
    name->setMinimumWidth(10);
    value->setMinimumWidth(10);
    header_->addWidget(name);
    header_->addWidget(value);
    header_->setChildrenCollapsible(false);
    header_->setFixedHeight(18);
    layout->addWidget(header_);

    rows_ = new TColListBox(list, this);
    layout->addWidget(rows_, 1);
    // The value column stands where the header's splitter is.
    connect(header_, &QSplitter::splitterMoved, this,
            [this](int pos, int) { rows_->SetValueColumn(pos); });
    // The Name part starts as wide as the rows' value column, so header and rows agree before the
    // first drag.
    header_->setSizes({rows_->ValueColumn(), 100});
}

void TListPanel::SetTitle(const QString& title) {
    title_->setText(title);
}

// ---- the dock -------------------------------------------------------------------------------

TDebuggerDock::TDebuggerDock(TDebugger& debugger, QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("DebuggerDock"));
    setWindowTitle(QStringLiteral("Debugger"));
    // The Debug menu opens and closes it; it stays at the left.
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::LeftDockWidgetArea);
    setTitleBarWidget(new QWidget(this));
    area_ = new QSplitter(Qt::Vertical, this);
    area_->setObjectName(QStringLiteral("ListArea"));
    area_->setChildrenCollapsible(false);
    // Trace and watch on top, global variables in the middle, local variables at the bottom.
    for (TDebugListId id :
         {TDebugListId::Trace, TDebugListId::Watch, TDebugListId::Global, TDebugListId::Local}) {
        auto* panel = new TListPanel(debugger.List(id), area_);
        panels_[size_t(id)] = panel;
        area_->addWidget(panel);
    }
    panels_[size_t(TDebugListId::Trace)]->setObjectName(QStringLiteral("TraceList"));
    panels_[size_t(TDebugListId::Watch)]->setObjectName(QStringLiteral("WatchList"));
    panels_[size_t(TDebugListId::Global)]->setObjectName(QStringLiteral("GlobalList"));
    panels_[size_t(TDebugListId::Local)]->setObjectName(QStringLiteral("LocalList"));
    setWidget(area_);
    setMinimumWidth(80);
    // Only the width is set here; the heights wait for the first show.
    resize(DockWidth, height());
}

void TDebuggerDock::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // The split is made on the first show only, so later shows keep heights the user dragged.
    if (sized_) return;
    sized_ = true;
    // A fifth for the trace list and a fifth for the watch list, a quarter for the local
    // variables, the rest for the global variables.
    const int h = std::max(area_->height(), 100);
    // With h 400 the trace gets 80, the watch 80, the globals 400 - 80 - 80 - 100 = 140 and the
    // locals 100; an area under 100 pixels counts as 100.
    area_->setSizes({h / 5, h / 5, h - h / 5 - h / 5 - h / 4, h / 4});
}

void TDebuggerDock::Refresh(const TDebugApplied& applied) {
    // Only lists flagged in Changed recompute their scroll range and repaint.
    for (size_t i = 0; i < 4; ++i)
        if (applied.Changed[i]) panels_[i]->Rows()->Refresh();
}

} // namespace quorbel
