/*
 * Runs the Open command as a chain of steps, and any step can stop it. The connection is built
 * only in the manager's form: it is loaded there, the login is written there, and the form is read
 * back before the string is built. Once the page exists, every failure closes it again, so Open
 * returns either a working page or null.
 */
#include "app/database/DatabasePages.h"

#include <QFileInfo>

#include "app/database/ConnectionManager.h"
#include "app/database/TablePage.h"
#include "app/pages/PageListControl.h"
#include "platform/OdbcTables.h"

namespace quorbel {

TDatabasePages::TDatabasePages(TForm6& manager, TPageListControl& pages, TOdbcTableSource* source,
                               QObject* parent)
    : QObject(parent), manager_(manager), pages_(pages) {
    // The lambda captures this, so the source's lookups by tab caption go through this object.
    if (source) source->FindTable = [this](const std::string& page) { return FindTable(page); };
}

TTablePage* TDatabasePages::TablePage(const TPage* page) const {
    if (!page || page->Kind != PageKind::Table) return nullptr;
    TPageSheet* sheet = pages_.Sheet(page);
    return sheet ? qobject_cast<TTablePage*>(sheet->Content()) : nullptr;
}

TOdbcTable* TDatabasePages::FindTable(const std::string& page) const {
    TTablePage* table = TablePage(pages_.Pages().Find(page));
    return table ? &table->Table() : nullptr;
}

void TDatabasePages::Fail(TPage* page, const QString& message) {
    pages_.ClosePage(page);
    if (ShowMessage) ShowMessage(message);
}

TPage* TDatabasePages::Open() {
    // 1-2: the connection, loaded into the manager's form.
    const std::vector<std::string> names = manager_.Connections().OpenList();
    QStringList list;
    for (const std::string& n : names)
        list << QString::fromStdString(n);
    // Without a ChooseConnection handler the choice counts as cancelled, and a name LoadConnection
    // does not know also stops here.
    const std::optional<QString> chosen = ChooseConnection ? ChooseConnection(list) : std::nullopt;
    if (!chosen || !manager_.LoadConnection(*chosen)) return nullptr;
    TConnectionForm form = manager_.Form();

    // 3: the database file.
    QString file;
    if (form.FileCheck) {
        file = AskFile ? AskFile(ConnectFolder) : QString();
        // An empty answer is a cancel. Otherwise the file's folder becomes the next dialog's start
        // folder and is announced for the window to keep.
        if (file.isEmpty()) return nullptr;
        ConnectFolder = QFileInfo(file).absolutePath();
        emit ConnectFolderChanged(ConnectFolder);
    }
    // 4: the login goes into the form; the file stays part of the string.
    if (form.LoginCheck) {
        QString user, password;
        if (!AskLogin || !AskLogin(QString::fromStdString(form.Database), user, password))
            return nullptr;
        // The form is read back after SetLogin so that the string built below carries the user and
        // password.
        manager_.SetLogin(user, password);
        form = manager_.Form();
    }
    std::string connect = ConnectionString(form);
    // The chosen file enters only this string and never the manager's form.
    if (form.FileCheck) connect = WithFile(connect, form.FileToken, file.toStdString());

    // 5: the page and its connection.
    auto* content = new TTablePage;
    content->SetGridFontSize(GridFontSize);
    TPage* page = pages_.CreatePage(QString::fromStdString(pages_.Pages().DefaultName()),
                                    PageKind::Table, content);
    if (!page) {
        // The page list refused the page, so the content has no owner and is deleted here.
        delete content;
        return nullptr;
    }
    TOdbcTable& table = content->Table();
    if (!table.Open(QString::fromStdString(connect))) {
        // The driver's report is taken before the page is closed, and the password is blotted out
        // before ReportError sees it.
        const QString error =
            WithoutPassword(table.LastError(), QString::fromStdString(form.Password));
        Fail(page, QStringLiteral("Unable to connect to data base"));
        if (ReportError) ReportError(error);
        return nullptr;
    }
    // 6: the table.
    const std::optional<QString> name = ChooseTable ? ChooseTable(table.Tables()) : std::nullopt;
    // A cancelled or empty table choice closes the page without a message.
    if (!name || name->isEmpty()) {
        pages_.ClosePage(page);
        return nullptr;
    }
    // 7-8: its records in the grid.
    if (!table.Query(*name, !form.SQLStyle)) {
        Fail(page, QStringLiteral("Unable to open data base"));
        return nullptr;
    }
    content->ShowQuery();
    return page;
}

} // namespace quorbel
