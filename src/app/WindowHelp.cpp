// Help, the recent files and zoom: what a desktop user looks for first. F1 opens the guide,
// Help › Examples the worksheets shipped with the program, File › Recent Files the last ones
// opened or saved; Ctrl+wheel, Ctrl++ and Ctrl+- step the page's font size along the list of
// the font-size box. Every button of the panels says in its hint what it does and its key.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/WindowFeatures.h"
#include "app/help/GuideWindow.h"
#include "app/help/KeyReference.h"
#include "window/RecentFiles.h"

namespace quorbel {

namespace {

using enum TCommandId;

// ---- the guide and the examples ----------------------------------------------------------

void ShowGuide(TMainWindow& w, const QString& page) {
    auto* guide = w.findChild<TGuideWindow*>();
    if (!guide) guide = new TGuideWindow(w.Keyboard(), &w);
    guide->ShowPage(page);
    guide->show();
    guide->raise();
    guide->activateWindow();
}

// Installed beside the program under share/quorbel; a program run from its build tree finds
// the examples of its sources.
QString ExamplesFolder() {
    const QDir installed(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/../share/quorbel/examples"));
    if (installed.exists()) return installed.canonicalPath();
#ifdef QUORBEL_SOURCE_EXAMPLES
    if (QDir(QStringLiteral(QUORBEL_SOURCE_EXAMPLES)).exists())
        return QStringLiteral(QUORBEL_SOURCE_EXAMPLES);
#endif
    return {};
}

void BuildExamplesMenu(TMainWindow& w) {
    const QString folder = ExamplesFolder();
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*.qbc"), QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    QAction* item = w.Action(HelpExamples);
    auto* menu = new QMenu(&w);
    menu->setObjectName(QStringLiteral("ExamplesMenu"));
    for (const QFileInfo& file : files) {
        QAction* example = menu->addAction(file.fileName());
        const QString path = file.absoluteFilePath();
        example->setStatusTip(path);
        QObject::connect(example, &QAction::triggered, &w, [&w, path] { w.OpenChosenFile(path); });
    }
    item->setMenu(menu);
}

// ---- recent files ------------------------------------------------------------------------

class TRecentMenu : public QObject {
public:
    explicit TRecentMenu(TMainWindow& w) : QObject(&w), w_(w) {
        menu_ = new QMenu(&w);
        menu_->setObjectName(QStringLiteral("RecentFilesMenu"));
        for (size_t i = 0; i < TRecentFiles::Capacity; ++i) {
            QAction* a = menu_->addAction(QString());
            a->setVisible(false);
            connect(a, &QAction::triggered, this, [this, i] { Pick(i); });
        }
        w.Action(FileRecentFiles)->setMenu(menu_);
        w.DocumentFileTaken = [this](const QString& path) { Taken(path); };
        // The preferences are read once the window is set up.
        QTimer::singleShot(0, this, [this] { Refresh(); });
    }

    void Refresh() {
        const TRecentFiles list = List();
        const QList<QAction*> items = menu_->actions();
        for (qsizetype i = 0; i < items.size(); ++i) {
            QAction* a = items[i];
            const bool used = size_t(i) < list.Paths().size();
            a->setVisible(used);
            if (!used) continue;
            const QFileInfo file(QString::fromStdString(list.Paths()[size_t(i)]));
            QString shown =
                file.fileName() + QStringLiteral("   ") + QDir::toNativeSeparators(file.path());
            a->setText(QStringLiteral("&%1 ").arg(i + 1) +
                       shown.replace(u'&', QStringLiteral("&&")));
            a->setStatusTip(file.filePath());
        }
        // An empty list shows no item at all, as the window's own update does.
        w_.Action(FileRecentFiles)->setVisible(!list.Paths().empty());
    }

private:
    TRecentFiles List() const {
        return TRecentFiles::FromText(w_.Preferences().Text(TPrefId::RECENTFILES));
    }

    void Keep(const TRecentFiles& list) {
        w_.Preferences().SetText(TPrefId::RECENTFILES, list.Text());
        Refresh();
    }

    void Taken(const QString& path) {
        const QString full = QFileInfo(path).absoluteFilePath();
        // The history worksheet has a menu item of its own.
        if (full == QFileInfo(QString::fromStdString(w_.HistoryPath())).absoluteFilePath()) return;
        TRecentFiles list = List();
        list.Add(full.toStdString());
        Keep(list);
    }

    void Pick(size_t index) {
        TRecentFiles list = List();
        if (index >= list.Paths().size()) return;
        const std::string path = list.Paths()[index];
        const QString name = QString::fromStdString(path);
        if (!QFileInfo(name).isFile()) {
            // Said once in the status line; the entry goes, so it cannot be picked again.
            list.Remove(path);
            Keep(list);
            w_.SetStatus(QStringLiteral("  %1 is no longer there; it has left the recent files")
                             .arg(QDir::toNativeSeparators(name)),
                         true);
            return;
        }
        w_.OpenChosenFile(name);
    }

    TMainWindow& w_;
    QMenu* menu_ = nullptr;
};

// ---- zoom --------------------------------------------------------------------------------

void Zoom(TMainWindow& w, int steps) {
    w.SetFontSize(SteppedFontSize(w.View()->FontSize(), steps));
}

// Ctrl with the wheel over the page steps the font size, a notch a step; the wheel alone
// scrolls as before.
class TWheelZoom : public QObject {
public:
    explicit TWheelZoom(TMainWindow& w) : QObject(&w), w_(w) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier)) return false;
        delta_ += wheel->angleDelta().y();
        const int notches = delta_ / QWheelEvent::DefaultDeltasPerStep;
        delta_ -= notches * QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0) Zoom(w_, notches > 0 ? 1 : -1);
        wheel->accept();
        return true;
    }

private:
    TMainWindow& w_;
    int delta_ = 0; // what a high-resolution wheel turned short of a notch
};

// ---- hints -------------------------------------------------------------------------------

// The panels whose keys belong to the page rather than to a menu command.
struct TPanelHint {
    const char* Name;
    const char* Hint;
};

constexpr TPanelHint PanelHints[] = {
    {"PRButtonEnter", "Calculate the page (F8, Ctrl+Enter)"},
    {"PRButtonReset", "Remove the results (F7)"},
    {"PRButtonClear", "New page (F6)"},
    {"PanelSuperscript", "Superscript: exponents (F3)"},
    {"PanelSubscript", "Subscript: indices (F4)"},
    {"PanelA", "ANSI font (Ctrl+.)"},
    {"PanelW", "Symbol font: Greek letters (Ctrl+.)"},
    {"PanelESC", "ESC words: the letters typed next make one name (Esc)"},
    {"PanelDEG", "Angles in degrees"},
    {"PanelRAD", "Angles in radians"},
    {"PanelFIX", "Fixed places after the point"},
    {"PanelFLT", "Significant digits"},
    {"PanelEXP", "Exponents in multiples of three"},
    {"PanelHEX", "Whole results in hexadecimal"},
    {"CancelCalculation", "Stop the calculation (F9)"},
    {"ComboFontSize", "Font size (Ctrl++, Ctrl+-, Ctrl+wheel)"},
};

// A tool button's hint: its command and the key the command has now.
void HintCommand(QAction* action, const TCommand& cmd) {
    const QString what =
        QString::fromUtf8(cmd.Hint.empty() ? cmd.Button.data() : cmd.Hint.data(),
                          qsizetype(cmd.Hint.empty() ? cmd.Button.size() : cmd.Hint.size()));
    const QKeySequence key = action->shortcut();
    const QString hint =
        key.isEmpty() ? what
                      : QStringLiteral("%1 (%2)").arg(what, key.toString(QKeySequence::NativeText));
    if (action->toolTip() != hint) action->setToolTip(hint);
}

void HintButtons(TMainWindow& w) {
    for (const TPanelHint& h : PanelHints)
        if (auto* widget = w.findChild<QWidget*>(QString::fromLatin1(h.Name)))
            widget->setToolTip(QString::fromUtf8(h.Hint));
    for (const TCommand& cmd : Commands()) {
        if (cmd.Button.empty() || cmd.Button.starts_with("Speed")) continue;
        QAction* action = w.Action(cmd.Id);
        if (!action) continue;
        HintCommand(action, cmd);
        // A key given to the command later shows in the hint as well.
        QObject::connect(action, &QAction::changed, action,
                         [action, &cmd] { HintCommand(action, cmd); });
    }
}

} // namespace

void WireHelp(TMainWindow& w) {
    w.Handle(HelpQuickGuide, [&w] { ShowGuide(w, QStringLiteral("index.html")); });
    BuildExamplesMenu(w);
    w.EnableFeature(TFeature::Help);

    new TRecentMenu(w);
    w.EnableFeature(TFeature::RecentFiles);

    w.Handle(ViewZoomIn, [&w] { Zoom(w, 1); });
    w.Handle(ViewZoomOut, [&w] { Zoom(w, -1); });
    w.View()->viewport()->installEventFilter(new TWheelZoom(w));
    w.EnableFeature(TFeature::Zoom);

    HintButtons(w);
}

} // namespace quorbel
