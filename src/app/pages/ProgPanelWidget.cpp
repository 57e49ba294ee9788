/*
 * Builds the program panel's strip of function entries and turns mouse input on them into insert,
 * parameter and scroll actions. Each entry is a label that is a child of `inner_`. `Layout` sizes
 * `inner_` to hold every entry. Scrolling moves `inner_` inside the panel, which clips it. Entries
 * report clicks and drags upward as signals. The panel forwards clicks as `FunctionClicked` and
 * `ParamsClicked`, and feeds drags back into `ScrollBy`. `SetEntries` rebuilds the whole list and
 * re-lays it out.
 */
#include "app/pages/ProgPanelWidget.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace quorbel {

namespace {

// The length is passed explicitly, so the whole byte string is taken, one Latin-1 character per
// byte.
QString FromLatin1(const std::string& s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Moves beyond this many pixels make a press a drag.
constexpr int DragThreshold = 3;

} // namespace

TProgPanelEntry::TProgPanelEntry(const TFunctionEntry& entry, QWidget* parent)
    : QLabel(FromLatin1(entry.Name), parent), entry_(entry) {
    setToolTip(FromLatin1(entry.Hint()));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
}

// Only a left press arms a click or drag. The y is taken in global coordinates because dragging
// moves the entry itself, which would shift a local reference point.
void TProgPanelEntry::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    dragging_ = false;
    pressY_ = event->globalPosition().toPoint().y();
}

// Until the pointer leaves the threshold, nothing happens; after that every move emits its own
// delta. Example: a press at y 100, then moves to 102 (ignored), 104 (emits 4) and 103 (emits -1).
void TProgPanelEntry::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    int y = event->globalPosition().toPoint().y();
    if (!dragging_ && std::abs(y - pressY_) <= DragThreshold) return;
    dragging_ = true;
    emit Dragged(y - pressY_);
    pressY_ = y;
}

// A press that turned into a drag never counts as a click. A release also resets the state, so the
// release that ends a double click finds `pressed_` false and emits nothing more.
void TProgPanelEntry::mouseReleaseEvent(QMouseEvent* event) {
    bool click = pressed_ && !dragging_ && event->button() == Qt::LeftButton;
    pressed_ = false;
    dragging_ = false;
    if (click) emit Clicked(FromLatin1(entry_.Name));
}

// The second press of a double click arrives here and not at `mousePressEvent`. A double click
// therefore emits `Clicked` once and then `DoubleClicked`.
void TProgPanelEntry::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit DoubleClicked(FromLatin1(entry_.Params));
}

TProgPanel::TProgPanel(QWidget* parent)
    : QWidget(parent), inner_(new QWidget(this)), menu_(new QMenu(this)) {
    // The panel and each entry pop up the same menu.
    menu_->addAction(QStringLiteral("Remake"), this, &TProgPanel::RemakeRequested);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(mapToGlobal(pos)); });
    // This runs with no entries, which gives the panel its width before any functions are set.
    Layout();
}

// Replaces every entry; old ones are deleted first, so their connections go with them.
void TProgPanel::SetEntries(const std::vector<TFunctionEntry>& entries) {
    for (TProgPanelEntry* e : entries_)
        delete e;
    entries_.clear();
    for (const TFunctionEntry& f : entries) {
        auto* e = new TProgPanelEntry(f, inner_);
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this,
                [this, e](const QPoint& pos) { menu_->popup(e->mapToGlobal(pos)); });
        connect(e, &TProgPanelEntry::Clicked, this, &TProgPanel::FunctionClicked);
        connect(e, &TProgPanelEntry::DoubleClicked, this, &TProgPanel::ParamsClicked);
        connect(e, &TProgPanelEntry::Dragged, this, &TProgPanel::ScrollBy);
        e->show();
        entries_.push_back(e);
    }
    Layout();
}

void TProgPanel::SetEntryMetrics(int height, int fontSize) {
    entryHeight_ = std::max(height, 1);
    fontSize_ = std::max(fontSize, 1);
    Layout();
}

int TProgPanel::ScrollOffset() const {
    return -inner_->y();
}

// The widest caption at the entry font decides the layout. `inner_` is as tall as the top of the
// slot after the last entry.
void TProgPanel::Layout() {
    QFont font = this->font();
    font.setPointSize(fontSize_);
    QFontMetrics metrics(font);
    int widest = 0;
    for (TProgPanelEntry* e : entries_)
        widest = std::max(widest, metrics.horizontalAdvance(e->text()));
    TProgPanelLayout layout = ProgPanelLayout(widest);
    for (size_t i = 0; i < entries_.size(); ++i) {
        entries_[i]->setFont(font);
        entries_[i]->setGeometry(TProgPanelLayout::Left, layout.EntryTop(int(i), entryHeight_),
                                 layout.EntryWidth, entryHeight_);
    }
    int height = layout.EntryTop(int(entries_.size()), entryHeight_);
    inner_->resize(layout.PanelWidth, height);
    setFixedWidth(layout.PanelWidth);
}

// When `inner_` is shorter than the panel, `lowest` is 0 and nothing scrolls. Example: panel 200,
// inner 500, so `lowest` is -300; y -290 with dy -20 clamps to -300.
void TProgPanel::ScrollBy(int dy) {
    int lowest = std::min(0, height() - inner_->height());
    inner_->move(0, std::clamp(inner_->y() + dy, lowest, 0));
}

} // namespace quorbel
