// Database connections in the main window: the Connection menu (Open, Manager, Set
// Preferences), the table pages Open makes, and the table source through which formulas read
// those pages as fields. The connections live in the settings store; without one there is
// nothing to keep them in and the menu stays away.

#include <QFileDialog>
#include <QTableView>

#include "app/MainWindow.h"
#include "app/WindowFeatures.h"
#include "app/boxes/MessageBoxes.h"
#include "app/database/ConnectionManager.h"
#include "app/database/DatabasePages.h"
#include "app/database/DatabaseRequests.h"
#include "app/database/TablePage.h"
#include "app/pages/PageListControl.h"
#include "platform/OdbcTables.h"
#include "window/DialogFrame.h"

namespace quorbel {

namespace {

// Routes the manager's messages and yes/no questions through the window's modal message boxes;
// AskYesNo is true only for a Yes answer, so closing the box counts as No.
void HookManager(TMainWindow& w, TForm6& manager) {
    manager.ShowMessage = [&w](const QString& text) {
        w.Messages().ShowMessage(text, mbOk | mbModal);
    };
    manager.AskYesNo = [&w](const QString& question) {
        return w.Messages().ShowMessage(question, mbYes | mbNo | mbModal) == mrYes;
    };
}

// Gives the table pages every dialog that Open needs, each one parented to the window; a cancelled
// connection or table choice comes back as nullopt.
void HookOpen(TMainWindow& w, TDatabasePages& db) {
    db.ChooseConnection = [&w](const QStringList& names) -> std::optional<QString> {
        TChooseDBRequest request(&w);
        QString chosen;
        if (request.Choose(names, chosen) != mrOk) return std::nullopt;
        return chosen;
    };
    db.AskFile = [&w](const QString& folder) {
        return QFileDialog::getOpenFileName(&w, QString(), folder);
    };
    db.AskLogin = [&w](const QString& database, QString& user, QString& password) {
        TLoginRequest request(&w);
        return request.Ask(database, user, password) == mrOk;
    };
    db.ChooseTable = [&w](const QStringList& tables) -> std::optional<QString> {
        if (w.Messages().TableChooser(tables) != mrOk) return std::nullopt;
        return w.Messages().ChosenText;
    };
    db.ShowMessage = [&w](const QString& text) { w.Messages().ShowMessage(text, mbOk | mbModal); };
    // Errors go to the status line, flagged as errors, rather than into a message box.
    db.ReportError = [&w](const QString& error) { w.SetStatus(error, true); };
    // A changed connect folder is written to the preferences at once, so the next Open starts from
    // it.
    QObject::connect(&db, &TDatabasePages::ConnectFolderChanged, &w, [&w](const QString& folder) {
        w.Preferences().SetText(TPrefId::CONNECTPATH, folder.toStdString());
    });
}

// For a page that is not a table page, reading falls back to the remembered grid size, and setting
// only updates that size and the preference.
void HookTableFontSize(TMainWindow& w, TDatabasePages& db) {
    TPageListControl& pages = *w.PageList();
    pages.TableFontSize = [&db](TPage& page) {
        TTablePage* table = db.TablePage(&page);
        return table ? table->Grid()->font().pointSize() : db.GridFontSize;
    };
    pages.SetTableFontSize = [&w, &db](TPage& page, int size) {
        if (TTablePage* table = db.TablePage(&page)) table->SetGridFontSize(size);
        db.GridFontSize = size;
        w.Preferences().SetInteger(TPrefId::DBGRIDFONTSIZE, size);
    };
}

} // namespace

void WireConnections(TMainWindow& w) {
    // The connections are kept in the settings store, so without one nothing is wired and the
    // Connections feature is never enabled.
    if (w.SettingsStore() == nullptr) return;
    ISettingsStore& store = *w.SettingsStore();
    TConnectionStore(store).CreateDefaultsIfNone();

    auto* manager = new TForm6(store, &w);
    HookManager(w, *manager);
    // The table source is given to the session before the pages are built, so formulas can read
    // table pages through it; the manager, the source and the pages are all parented to the
    // window.
    auto* tables = new TOdbcTableSource(&w);
    w.Session().SetTableSource(tables);
    auto* db = new TDatabasePages(*manager, *w.PageList(), tables, &w);
    HookOpen(w, *db);
    HookTableFontSize(w, *db);

    // The handlers capture raw pointers, which stay valid as long as their parent window lives.
    w.Handle(TCommandId::ConnectionManager, [manager] { manager->ShowManager(); });
    w.Handle(TCommandId::ConnectionOpen, [&w, db] {
        // The preferences are read after the window is wired: taken as the command runs.
        db->ConnectFolder = QString::fromStdString(w.Preferences().Text(TPrefId::CONNECTPATH));
        // Both values are read again on each Open, so a change made since start-up takes effect.
        db->GridFontSize = w.Preferences().Integer(TPrefId::DBGRIDFONTSIZE);
        db->Open();
    });
    w.Handle(TCommandId::ConnectionSetPreferences, [manager] { manager->SetDefaultConnections(); });
    // The feature is enabled last, once every handler is in place.
    w.EnableFeature(TFeature::Connections);
}

} // namespace quorbel
