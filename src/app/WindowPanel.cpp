// View › Function Panel, Undock Function Panel and Virtual Keyboard, Options › Touch Style: the
// function panel below the right panel's modes or in its floating window, the on-screen
// keyboard and the touch style bar.

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <memory>
#include <optional>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/WindowFeatures.h"
#include "app/panel/FunctionPanel.h"
#include "app/panel/TouchStyle.h"
#include "app/panel/VirtualKeyboard.h"

namespace quorbel {

namespace {

// What the window keeps of the panel, the keyboard and the touch bar.
class TPanelWiring : public QObject {
public:
    // input_ is declared before panel_, so it exists when the panel is built on it. Callbacks are
    // set before any widget is created.
    explicit TPanelWiring(TMainWindow& w)
        : QObject(&w), w_(w), input_(w.Page(), *w.PageInput(), w.Keyboard()) {
        input_.ClearBlock = [this] {
            // The error marker is hidden only when the session reports that it did clear a block.
            if (w_.Session().ClearBlock()) w_.View()->HideErrorMarker();
        };
        input_.BracketModeChanged = [this](bool large) {
            w_.Preferences().SetFlag(TPrefId::SETLARGEBRK, large);
        };
        // The panel has no parent until setWidget; the scroll area then owns it, and panel_
        // becomes null if it is deleted.
        panel_ = new TFunctionPanel(input_);
        panel_->PageTouched = [this] { PageTouched(); };

        scroll_ = new QScrollArea(w.RightPanel());
        scroll_->setObjectName(QStringLiteral("FunctionPanelDock"));
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setWidget(panel_);
        viewport_ = scroll_->viewport();
        viewport_->installEventFilter(this);
        // The scroll area is inserted before the right panel's last item, with stretch 1. A right
        // panel without a box layout leaves it a child but unplaced.
        if (auto* rows = qobject_cast<QBoxLayout*>(w.RightPanel()->layout()))
            rows->insertWidget(rows->count() - 1, scroll_, 1);

        form1_ = new TForm1(panel_, w.View(), &w);
        // The floating window sizes the right panel by its width, and closing it docks the panel
        // again.
        form1_->WidthChanged = [this](int width) { w_.RightPanel()->setFixedWidth(width); };
        form1_->Closed = [this] { Dock(); };
    }

    void ApplyPreferences() {
        const TAppliedPreferences a = w_.Preferences().Applied();
        panel_->ApplySections(a);
        panel_->SetPreferences(&w_.Preferences());
        FitDocked();
        // Undock sets PANELDOCKED and Dock clears it, so a set flag restores the floating window.
        // SetShown comes last so visibility follows the final dock state.
        if (w_.Preferences().Flag(TPrefId::PANELDOCKED)) Undock();
        SetShown(a.ShowRightPanel);
    }

    void SetShown(bool on) {
        shown_ = on;
        // At most one home of the panel is visible, and both are hidden when off.
        scroll_->setVisible(on && !undocked_);
        form1_->setVisible(on && undocked_);
        w_.Action(TCommandId::ViewFunctionPanel)->setChecked(on);
        w_.Preferences().SetFlag(TPrefId::SHOWRIGHTPANEL, on);
    }
    bool Shown() const { return shown_; }

    void ToggleDock() {
        if (undocked_)
            Dock();
        else
            Undock();
    }

    void ToggleKeyboard() {
        if (form3_ && form3_->isVisible()) {
            // The position is remembered only when the keyboard is closed through this toggle. A
            // keyboard that exists but is hidden is neither deleted nor recreated.
            place_ = TPlace{form3_->x(), form3_->y()};
            form3_->deleteLater();
            form3_ = nullptr;
        } else if (!form3_) {
            form3_ = new TForm3(*w_.PageInput(), w_.Keyboard(), w_.View(), &w_);
            // Closing the keyboard's own window deletes it too, and the destroyed handler then
            // clears form3_ and the check.
            form3_->setAttribute(Qt::WA_DeleteOnClose);
            form3_->PageTouched = [this] { PageTouched(); };
            connect(form3_, &QObject::destroyed, this, [this] {
                form3_ = nullptr;
                w_.Action(TCommandId::ViewVirtualKeyboard)->setChecked(false);
            });
            const QRect screen = Screen();
            // Placement is worked out from the remembered place, the keyboard size, the window's
            // left and bottom edges, and the screen size.
            const TPlace at =
                VirtualKeyboardPlace(place_, TForm3::FormWidth, TForm3::FormHeight, w_.x(),
                                     w_.y() + w_.height(), {screen.width(), screen.height()});
            form3_->show();
            form3_->move(at.Left, at.Top);
        }
        w_.Action(TCommandId::ViewVirtualKeyboard)->setChecked(form3_ && form3_->isVisible());
    }

    void ToggleTouchStyle() {
        if (touch_)
            touch_.reset();
        else if (auto* rows = qobject_cast<QBoxLayout*>(w_.centralWidget()->layout()))
            touch_ = std::make_unique<TTouchCtrl>(rows, w_.centralWidget(), w_.menuBar());
        w_.Action(TCommandId::OptionsTouchStyle)->setChecked(touch_ != nullptr);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The viewport's resizes come while the window is torn down too: nothing of the scroll
        // area is asked then.
        if (watched == viewport_ && event->type() == QEvent::Resize && !undocked_ && panel_)
            panel_->SetPanelWidth(static_cast<QResizeEvent*>(event)->size().width());
        return QObject::eventFilter(watched, event);
    }

private:
    QRect Screen() const {
        const QScreen* s = w_.screen() ? w_.screen() : QGuiApplication::primaryScreen();
        // Without any screen, a 1024×768 area is assumed.
        return s ? s->geometry() : QRect(0, 0, 1024, 768);
    }

    // Docked, the panel is as wide as the room the right panel leaves it.
    void FitDocked() {
        if (!undocked_) panel_->SetPanelWidth(scroll_->viewport()->width());
    }

    void Undock() {
        if (undocked_) return;
        undocked_ = true;
        // takeWidget gives the panel back without deleting it. It is then sized to the right panel
        // before the floating window takes it.
        scroll_->takeWidget();
        panel_->SetPanelWidth(w_.RightPanel()->width());
        form1_->TakePanel();
        // The window is placed 24 pixels in from the main window's right edge and 80 down. With a
        // width of 1000 and a panel 200 wide, x is 776 in window coordinates.
        const QPoint at = w_.mapToGlobal(QPoint(w_.width() - panel_->width() - 24, 80));
        form1_->move(at);
        scroll_->setVisible(false);
        form1_->setVisible(shown_);
        w_.Preferences().SetFlag(TPrefId::PANELDOCKED, true);
    }

    void Dock() {
        if (!undocked_) return;
        undocked_ = false;
        form1_->hide();
        // setWidget takes the panel back into the scroll area, and FitDocked then matches its
        // width to the viewport.
        scroll_->setWidget(panel_);
        scroll_->setVisible(shown_);
        FitDocked();
        w_.Preferences().SetFlag(TPrefId::PANELDOCKED, false);
    }

    void PageTouched() {
        w_.View()->viewport()->update();
        // Changes made from the panel or the keyboard repaint the view and raise the same signal
        // as typed input.
        emit w_.View()->InputHandled();
    }

    TMainWindow& w_;
    TPanelInput input_;
    QPointer<TFunctionPanel> panel_;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> viewport_;
    TForm1* form1_ = nullptr;
    TForm3* form3_ = nullptr;
    std::optional<TPlace> place_;
    std::unique_ptr<TTouchCtrl> touch_;
    bool undocked_ = false;
    bool shown_ = true;
};

} // namespace

// The wiring is a child of the window, so the raw pointer in each handler stays valid as long as
// the window.
void WirePanel(TMainWindow& w) {
    auto* p = new TPanelWiring(w);
    w.PreferencesApplied = [p] { p->ApplyPreferences(); };
    w.Handle(TCommandId::ViewFunctionPanel, [p] { p->SetShown(!p->Shown()); });
    w.Handle(TCommandId::ViewUndockFunctionPanel, [p] { p->ToggleDock(); });
    w.Handle(TCommandId::ViewVirtualKeyboard, [p] { p->ToggleKeyboard(); });
    w.Handle(TCommandId::OptionsTouchStyle, [p] { p->ToggleTouchStyle(); });
    w.EnableFeature(TFeature::FunctionPanel);
    w.EnableFeature(TFeature::VirtualKeys);
    w.EnableFeature(TFeature::TouchStyle);
    // Checked to match shown_'s initial value, before preferences are applied.
    w.Action(TCommandId::ViewFunctionPanel)->setChecked(true);

    // The status line's keyboard button opens the on-screen keyboard.
    if (auto* status = w.findChild<QWidget*>(QStringLiteral("PanelStatus"))) {
        auto* b = new QToolButton(status);
        b->setObjectName(QStringLiteral("SpeedVirtualKeyboard"));
        // The button triggers the menu action, so the toggle and its check mark go through the one
        // handler.
        QObject::connect(b, &QToolButton::clicked, w.Action(TCommandId::ViewVirtualKeyboard),
                         &QAction::trigger);
        b->setText(QStringLiteral("\u2328"));
        b->setToolTip(QStringLiteral("Virtual Keyboard"));
        b->setFixedWidth(32);
        b->setFocusPolicy(Qt::NoFocus);
        if (auto* row = qobject_cast<QBoxLayout*>(status->layout())) row->addWidget(b);
    }
}

} // namespace quorbel
