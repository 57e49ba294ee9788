/*
 * Builds the function panel and the floating window that can hold it. The constructor creates one
 * container per section from its `PanelSection` definition: a clickable header with a sign and
 * title, plus buttons that run their definition through `TPanelInput`. Open and closed states live
 * in `sections_`. Every change of state or width goes through `ShowState` and then `Layout`, which
 * stacks the sections by the current metrics and fixes the panel's size. `TFloatingWindow` notices
 * when the user lets go after dragging it, then moves it on by timer steps from `TDrift`. `TForm1`
 * hosts the panel and resizes it with the wheel.
 */
#include "app/panel/FunctionPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include "app/PanelButton.h"
#include "app/dialogs/FrameDialog.h"
#include "documents/Preferences.h"

namespace quorbel {

namespace {

// The length is explicit because a string_view need not end in a null.
QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Without auto-fill, the palette's Window colour would not be painted.
void Fill(QWidget* w, uint32_t bgr) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ColorFromBgr(bgr));
    w->setPalette(pal);
}

// A header's click toggles its section; its labels pass the click on.
class THeader : public QWidget {
public:
    THeader(std::function<void()> clicked, QWidget* parent)
        : QWidget(parent), clicked_(std::move(clicked)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Any mouse button toggles the section. The sign and title labels ignore the mouse, so presses
    // on them land here.
    void mousePressEvent(QMouseEvent*) override { clicked_(); }

private:
    std::function<void()> clicked_;
};

// Every key `VirtualCode` maps gives a code in these ranges; unmapped keys give 0, which fails.
bool IsPagingKey(int vk) {
    return (vk >= 33 && vk <= 40) || vk == 45 || vk == 46;
}

int VirtualCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

} // namespace

TFunctionPanel::TFunctionPanel(TPanelInput& input, QWidget* parent)
    : QWidget(parent), input_(input) {
    setObjectName(QStringLiteral("FunctionPanel"));
    Fill(this, PanelColor::Section);
    for (int i = 0; i < PanelSectionCount; ++i) {
        const auto s = TPanelSection(i);
        const TSectionDef& def = PanelSection(s);
        auto* section = new QWidget(this);
        section->setObjectName(Text(def.Title));
        Fill(section, PanelColor::Section);
        auto* header = new THeader([this, s] { ToggleSection(s); }, section);
        auto* sign = new QLabel(header);
        // A fixed-pitch font gives " - " and " + " the same width, so the title, placed after the
        // sign, does not shift on toggle.
        sign->setFont(QFont(QStringLiteral("Courier New")));
        sign->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* title = new QLabel(Text(def.Title), header);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        for (const TPanelButtonDef& b : def.Buttons) {
            auto* button = new TPanelButton(Text(b.Caption), section);
            button->setObjectName(Text(def.Title) + QLatin1Char('.') + Text(b.Caption));
            // A key of the keypad says what it types.
            button->setToolTip(b.Hint.empty() ? QStringLiteral("Type ") + Text(b.Caption)
                                              : Text(b.Hint));
            // Lets the height from `ButtonBox` go below the style's minimum, which `setGeometry`
            // would otherwise enforce.
            button->setMinimumHeight(0);
            // The lambda keeps a pointer into `def.Buttons`, so that list must stay in place while
            // the button exists.
            const TPanelButtonDef* def2 = &b;
            connect(button, &TPanelButton::clicked, this, [this, def2] {
                input_.Run(*def2);
                if (PageTouched) PageTouched();
            });
            buttons_[size_t(i)].push_back(button);
        }
        sectionPanels_[size_t(i)] = section;
        headers_[size_t(i)] = header;
        signs_[size_t(i)] = sign;
        titles_[size_t(i)] = title;
        // Only sets the visible state; `SetPanelWidth` below does the first layout.
        ShowState(s);
    }
    SetPanelWidth(MinPanelWidth);
}

TPanelButton* TFunctionPanel::Button(TPanelSection s, int index) const {
    const auto& list = buttons_[size_t(s)];
    // Out-of-range indexes give null rather than failing.
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr;
}

void TFunctionPanel::ApplySections(const TAppliedPreferences& a) {
    sections_.Apply(a);
    input_.LargeBrackets = a.LargeBrackets;
    for (int i = 0; i < PanelSectionCount; ++i)
        ShowState(TPanelSection(i));
    Layout();
}

void TFunctionPanel::ToggleSection(TPanelSection s) {
    // `prefs_` is null until `SetPreferences` is called. All sections are redrawn afterwards, not
    // only s.
    sections_.Toggle(s, prefs_);
    for (int i = 0; i < PanelSectionCount; ++i)
        ShowState(TPanelSection(i));
    Layout();
}

void TFunctionPanel::ShowState(TPanelSection s) {
    const TSectionDef& def = PanelSection(s);
    const bool open = sections_.Open(s);
    signs_[size_t(s)]->setText(open ? QStringLiteral(" - ") : QStringLiteral(" + "));
    headers_[size_t(s)]->setToolTip(Text(open ? def.HideText : def.ShowText));
    for (TPanelButton* b : buttons_[size_t(s)])
        b->setVisible(open);
}

void TFunctionPanel::SetPanelWidth(int width) {
    metrics_ = PanelMetrics(width);
    Layout();
}

// Sections are stacked top to bottom, each as tall as `SectionHeight` gives for its open state.
// Example: heights 20 and 80 put the second at 20 and make the panel 100 high. The sign font
// follows the row height, at least 1 pixel, and the title starts 8 pixels right of the sign.
void TFunctionPanel::Layout() {
    const TPanelMetrics& m = metrics_;
    int top = 0;
    for (int i = 0; i < PanelSectionCount; ++i) {
        const auto s = TPanelSection(i);
        const TSectionDef& def = PanelSection(s);
        const int height = SectionHeight(m, def, sections_.Open(s));
        sectionPanels_[size_t(i)]->setGeometry(0, top, m.Width, height);
        top += height;
        const TPanelBox h = HeaderBox(m);
        headers_[size_t(i)]->setGeometry(h.Left, h.Top, h.Width, h.Height);
        QFont signFont = signs_[size_t(i)]->font();
        signFont.setPixelSize(std::max(1, m.Height - 2));
        signs_[size_t(i)]->setFont(signFont);
        signs_[size_t(i)]->adjustSize();
        signs_[size_t(i)]->move(0, 0);
        signs_[size_t(i)]->setFixedHeight(m.Height);
        QFont titleFont = titles_[size_t(i)]->font();
        titleFont.setPointSize(std::max(1, m.Font));
        titles_[size_t(i)]->setFont(titleFont);
        titles_[size_t(i)]->adjustSize();
        titles_[size_t(i)]->setGeometry(signs_[size_t(i)]->width() + 8, 0,
                                        titles_[size_t(i)]->width(), m.Height);
        for (size_t b = 0; b < buttons_[size_t(i)].size(); ++b) {
            const TPanelBox r = ButtonBox(m, int(b), def.Columns);
            TPanelButton* button = buttons_[size_t(i)][b];
            button->setGeometry(r.Left, r.Top, r.Width, r.Height);
            QFont f = button->font();
            // The bracket buttons are read at a glance: 12-point whatever the width.
            f.setPointSize(s == TPanelSection::Symbol && b < 6 ? 12 : std::max(1, m.Font));
            if (s == TPanelSection::Programmers) f.setFamily(QStringLiteral("Helvetica"));
            button->setFont(f);
        }
    }
    setFixedSize(m.Width, top);
}

// ---- floating windows -----------------------------------------------------------------------

TFloatingWindow::TFloatingWindow(QWidget* keyTarget, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      keyTarget_(keyTarget) {
    // The window counts as let go 120 ms after its last move, since each move restarts this timer.
    settle_.setSingleShot(true);
    settle_.setInterval(120);
    connect(&settle_, &QTimer::timeout, this, &TFloatingWindow::LetGo);
    // A drift step every 10 ms.
    ticker_.setInterval(10);
    connect(&ticker_, &QTimer::timeout, this, &TFloatingWindow::DriftTick);
}

void TFloatingWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Moves made by `DriftTick` itself must not count as the user's and restart the timer.
    if (drifting_) return;
    // The window manager moves the window while the user drags it; a pause in the moves is
    // the window being let go.
    lastStep_ = event->pos() - lastPos_;
    lastPos_ = event->pos();
    if (isVisible() && !lastStep_.isNull()) settle_.start();
}

void TFloatingWindow::LetGo() {
    // A step too small to drift leaves the ticker off.
    drift_.Start(lastStep_.x(), lastStep_.y());
    if (drift_.Running()) ticker_.start();
}

void TFloatingWindow::DriftTick() {
    const QScreen* s = screen();
    // Without a screen, a 1024×768 area stands in for the bounds.
    const TScreenArea area{s ? s->geometry().width() : 1024, s ? s->geometry().height() : 768};
    int left = x(), top = y();
    if (!drift_.Tick(left, top, width(), area)) {
        ticker_.stop();
        return;
    }
    drifting_ = true;
    move(left, top);
    drifting_ = false;
    // Later user moves are measured from the drifted position.
    lastPos_ = pos();
    if (!drift_.Running()) ticker_.stop();
}

void TFloatingWindow::keyPressEvent(QKeyEvent* event) {
    // These ten keys beep and still go to the target.
    if (IsPagingKey(VirtualCode(event->key()))) QApplication::beep();
    if (keyTarget_) QApplication::sendEvent(keyTarget_, event);
}

void TFloatingWindow::keyReleaseEvent(QKeyEvent* event) {
    if (keyTarget_) QApplication::sendEvent(keyTarget_, event);
}

TForm1::TForm1(TFunctionPanel* panel, QWidget* keyTarget, QWidget* parent)
    : TFloatingWindow(keyTarget, parent), panel_(panel) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString());
}

void TForm1::TakePanel() {
    panel_->setParent(this);
    panel_->move(0, 0);
    panel_->show();
    // The window takes the panel's size exactly.
    setFixedSize(panel_->width(), panel_->height());
}

void TForm1::wheelEvent(QWheelEvent* event) {
    // Integer division drops wheel deltas under 120, so small high-resolution steps do nothing.
    // Example: 240 widens by 8, and a narrowing below `MinPanelWidth` stops there.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) return;
    const int width = std::max(MinPanelWidth, panel_->Metrics().Width + 4 * notches);
    panel_->SetPanelWidth(width);
    // The panel's height follows its new width, so the window is resized from the panel after it
    // is re-laid out.
    setFixedSize(panel_->width(), panel_->height());
    if (WidthChanged) WidthChanged(width);
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    if (Closed) Closed();
}

} // namespace quorbel
