// The main window's calculation: the driver on the page, its thread host, and the dialogs of
// the language's display, input and menu statements; and the boxes over the page, which show
// what the calculation found.

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QStringList>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/boxes/BoxLayer.h"
#include "app/boxes/BoxWidget.h"
#include "app/dialogs/RequestDialogs.h"
#include "app/pages/PageListControl.h"
#include "boxes/ObjectBoxes.h"
#include "display/Format.h"
#include "engine/SymbolSource.h"
#include "platform/CalcHost.h"
#include "values/ValueState.h"

namespace quorbel {

namespace {
QString FromHost(const std::string& s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// The global symbol list as the boxes look their names up between calculations (a new
// reference, the undock window). While a calculation runs the list belongs to its thread:
// nothing is found then.
class TWindowVariables final : public IVariableSource {
public:
    explicit TWindowVariables(TWorksheetSession& session) : session_(session) {}

    TLookup FindVariable(const TXString& name, TVariableRef& var) override {
        if (session_.Busy()) return TLookup::Unknown;
        return TSymbolSource(session_.Language().Global).FindVariable(name, var);
    }

    void MarkReferenced(const TVariableRef& var) override {
        if (!session_.Busy()) TSymbolSource(session_.Language().Global).MarkReferenced(var);
    }

private:
    TWorksheetSession& session_;
};

// The tool bar's result box: a framed value, drawn as the boxes draw theirs.
QIcon ResultBoxIcon() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::blue, 1));
    p.setBrush(Qt::white);
    p.drawRect(1, 5, 21, 13);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(1, 5, 22, 14), Qt::AlignCenter, QStringLiteral("x="));
    return QIcon(pm);
}

} // namespace

void TMainWindow::BuildCalculation() {
    InstallResultFormatter(ValueState());
    host_->Dialogs.Display = [this](const std::string& text) {
        RequestDisplay(*request_, FromHost(text));
    };
    host_->Dialogs.Input = [this](const std::string& prompt, const std::string& preset,
                                  std::string& answer) {
        QString value = FromHost(preset);
        if (RequestInput(*request_, FromHost(prompt), value) != 1) return false;
        answer = value.toStdString();
        return true;
    };
    host_->Dialogs.Menu = [this](const std::string& title, const std::vector<std::string>& lines) {
        QStringList list;
        for (const std::string& line : lines)
            list << FromHost(line);
        int chosen = -1;
        if (RequestMenu(*request_, FromHost(title), list, chosen) != 1) return -1;
        return chosen;
    };
    TWorksheetSession& session = *session_;
    session.ModesChanged = [this] { UpdateModePanels(); };
    session.BlockRegistered = [this](const TRect& block) {
        TErrorMarker frame;
        frame.Visible = true;
        frame.Block = block;
        frame.Col = block.Left;
        frame.Row = block.Top;
        frame.LetterCount = 1;
        view_->ShowErrorMarker(frame);
    };
    session.EvaluationStarted = [this] { CalculationStarted(); };
    session.ProgressText = [this](const std::string& text) {
        progress_->setFormat(QString::fromStdString(text));
        progress_->setTextVisible(!text.empty());
    };
    session.Finished = [this](const TCalculationOutcome& o) { CalculationFinished(o); };
    features_ |= FeatureBit(TFeature::Calculation);
    BuildBoxLayer();
}

void TMainWindow::BuildBoxLayer() {
    boxVariables_ = std::make_unique<TWindowVariables>(*session_);
    boxLayer_ = std::make_unique<TBoxLayer>(view_, *boxList_, boxVariables_.get());
    boxLayer_->Selection = [this]() -> std::optional<TRect> {
        if (!input_->BlockSelected()) return std::nullopt;
        return input_->Selection;
    };
    features_ |= FeatureBit(TFeature::Boxes);
    // Like the file and edit buttons it says what it is in its hint: the bar stays short.
    Action(TCommandId::InsertResultBox)->setIcon(ResultBoxIcon());
    if (auto* b = findChild<QToolButton*>(QStringLiteral("ToolResultBox"))) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setToolTip(Action(TCommandId::InsertResultBox)->text());
    }
    UpdateCommands();
}

// ---- boxes -----------------------------------------------------------------------------------

void TMainWindow::Menu_InsertResultBoxClick() {
    TObjBox* box = boxList_->InsertResultBox();
    if (box == nullptr) return;
    boxLayer_->SyncAll();
    UpdateCommands();
}

} // namespace quorbel
