// The Debug menu and the debugger's dock. The calculation thread stops in the debugger and
// waits; the dock shows the lists and the status line shows where the program stands, and
// the step commands let it go on. Everything the thread makes for the lists arrives here as a
// queued call with finished lines.

#include <QAction>
#include <QPointer>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/WindowFeatures.h"
#include "app/debugger/DebuggerDock.h"
#include "calc/Errors.h"

namespace quorbel {

namespace {

using enum TCommandId;

constexpr TCommandId StepCommands[] = {DebugStepInto, DebugStepOver, DebugRun, DebugIgnoreBreak};

class TWindowDebugger final : public QObject, public IDebugView {
public:
    TWindowDebugger(TMainWindow& w, TDebugger& d) : QObject(&w), window_(w), debugger_(d) {
        debugger_.View = this;
    }
    // The session, and the debugger with it, goes before the window's children: nothing to
    // tell it then.

    // On either thread, under the debugger's lock: only a queued call.
    void UpdatesWaiting() override {
        QMetaObject::invokeMethod(
            this, [this] { Apply(); }, Qt::QueuedConnection);
    }

    void Open() {
        if (!dock_) {
            dock_ = new TDebuggerDock(debugger_, &window_);
            window_.addDockWidget(Qt::LeftDockWidgetArea, dock_);
            window_.resizeDocks({dock_}, {TDebuggerDock::DockWidth}, Qt::Horizontal);
        }
        dock_->show();
        debugger_.SetOpen(true);
    }

    void Close() {
        ClearMark();
        debugger_.SetOpen(false);
        if (dock_) dock_->hide();
        GoneOn();
    }

    void Command(bool (TDebugger::*command)()) {
        ClearMark();
        if (!(debugger_.*command)()) return;
        GoneOn();
    }

    // The step items are there only while a program is held.
    void EnableSteps() {
        const bool held = debugger_.Stopped();
        for (TCommandId id : StepCommands)
            if (QAction* a = window_.Action(id); a && a->isVisible()) a->setEnabled(held);
    }

    // The calculation has ended, held or not.
    void Ended() {
        stop_ = 0;
        EnableSteps();
    }

private:
    void Apply() {
        const TDebugApplied applied = debugger_.ApplyUpdates();
        if (dock_) dock_->Refresh(applied);
        if (applied.Stop == 0) return;
        const bool held = debugger_.WhileStopped(applied.Stop, [&] {
            stop_ = applied.Stop;
            // "User break" at the statement: the report in the status line, the line marked.
            window_.SetStatus(QString::fromStdString(Errors().ErrorReport()) + u'\r', true);
            const TErrorMarker marker = window_.Session().MarkError();
            if (marker.Visible) window_.View()->ShowErrorMarker(marker);
        });
        if (!held) return;
        window_.SetCalculationHeld(true);
        EnableSteps();
    }

    // The stop's mark goes while the program still stands there.
    void ClearMark() {
        debugger_.WhileStopped(stop_, [] {
            const TError e = Errors().Pending();
            if (e.Editor) e.Editor->SetErrorLine(0);
        });
        window_.View()->HideErrorMarker();
    }

    void GoneOn() {
        stop_ = 0;
        for (TCommandId id : StepCommands)
            window_.Action(id)->setEnabled(false);
        window_.SetCalculationHeld(false);
    }

    TMainWindow& window_;
    TDebugger& debugger_;
    QPointer<TDebuggerDock> dock_;
    uint64_t stop_ = 0;
};

} // namespace

void WireDebugger(TMainWindow& w) {
    TDebugger& debugger = w.Session().Debugger();
    auto* d = new TWindowDebugger(w, debugger);
    w.Handle(DebugOpen, [d] { d->Open(); });
    w.Handle(DebugClose, [d] { d->Close(); });
    w.Handle(DebugStepInto, [d] { d->Command(&TDebugger::StepInto); });
    w.Handle(DebugStepOver, [d] { d->Command(&TDebugger::StepOver); });
    w.Handle(DebugRun, [d] { d->Command(&TDebugger::Run); });
    w.Handle(DebugIgnoreBreak, [d] { d->Command(&TDebugger::IgnoreBreak); });
    TWorksheetSession& session = w.Session();
    session.Finished = [d, finished = std::move(session.Finished)](const TCalculationOutcome& o) {
        if (finished) finished(o);
        d->Ended();
    };
    w.CommandsUpdated = [d] { d->EnableSteps(); };
    w.EnableFeature(TFeature::Debugger);
}

} // namespace quorbel
