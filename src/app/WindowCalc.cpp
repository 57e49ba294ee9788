// The main window's calculation: the driver on the page, its thread host, and the dialogs of
// the language's display, input and menu statements; and the boxes over the page, which show
// what the calculation found.

#include <QAction>
#include <QPainter>
#include <QPixmap>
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
#include "engine/Driver.h"
#include "engine/SymbolSource.h"
#include "language/ProCalc.h"
#include "pages/PageDirectory.h"
#include "platform/CalcHost.h"
#include "recognition/Scanner.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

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
    TLookup FindVariable(const TXString& name, TVariableRef& var) override {
        if (ProgramState().Busy) return TLookup::Unknown;
        return TSymbolSource(LanguageState().Global).FindVariable(name, var);
    }

    void MarkReferenced(const TVariableRef& var) override {
        if (!ProgramState().Busy) TSymbolSource(LanguageState().Global).MarkReferenced(var);
    }
};

// Every box command ends in a step of the undo list.
class TBoxUndo final : public IBoxObserver {
public:
    explicit TBoxUndo(TUndoRing& undo) : undo_(undo) {}
    void BoxUndoStep() override { undo_.RecordUndoStep(); }

private:
    TUndoRing& undo_;
};

// The page's edits go to the undo list as before; an insert or delete on the page after a
// calculation also takes that calculation's automatic tables away.
class TEditRelay final : public IEditObserver {
public:
    TEditRelay(TUndoRing& undo, TBoxList& boxes) : undo_(undo), boxes_(boxes) {}
    void PageEdited(TEditEvent event) override {
        if (event == TEditEvent::CellsMoved) boxes_.PageInsertDelete();
        undo_.PageEdited(event);
    }

private:
    TUndoRing& undo_;
    TBoxList& boxes_;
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
    scanner_ = std::make_unique<TScanner>(*page_, *router_);
    boxList_ = std::make_unique<TBoxList>(*page_);
    host_ = std::make_unique<TCalcHost>();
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
    IPageDirectory* pages = pageList_ ? &pageList_->Directory() : nullptr;
    driver_ = std::make_unique<TCalcDriver>(*page_, *router_, *scanner_, *boxList_, *host_, pages);
    driver_->ModesChanged = [this] { UpdateModePanels(); };
    SetCalculation(driver_.get());
    BuildBoxLayer();
}

void TMainWindow::BuildBoxLayer() {
    boxUndo_ = std::make_unique<TBoxUndo>(*undo_);
    boxList_->Observer = boxUndo_.get();
    editRelay_ = std::make_unique<TEditRelay>(*undo_, *boxList_);
    page_->EditObserver = editRelay_.get();
    boxVariables_ = std::make_unique<TWindowVariables>();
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

std::vector<TBoxRecord> TMainWindow::Boxes() {
    std::vector<TBoxRecord> records;
    BoxesToRecords(*boxList_, boxExtras_, records);
    return records;
}

void TMainWindow::LoadBoxes(const std::vector<TBoxRecord>& records, bool wholeFile) {
    RecordsToBoxes(records, *boxList_, boxExtras_);
    boxList_->AutoBoxesPending = false;
    boxLayer_->SyncAll();
    // Drawn in the window's own fonts, which decide their size.
    for (const auto& box : boxList_->Boxes())
        if (box->IsRendered()) boxList_->Redraw(*box);
    // A whole file lays its boxes out on the page's cells anew.
    boxList_->RepositionAll(wholeFile);
    boxLayer_->ViewChanged();
}

void TMainWindow::ClearBoxes() {
    boxList_->DeleteAllBoxes(page_.get());
    boxList_->AutoBoxesPending = false;
    boxExtras_.clear();
    boxLayer_->SyncAll();
}

void TMainWindow::Menu_InsertResultBoxClick() {
    TObjBox* box = boxList_->InsertResultBox();
    if (box == nullptr) return;
    boxLayer_->SyncAll();
    UpdateCommands();
}

} // namespace quorbel
