#pragma once
// The Connection menu's Open command and the table pages it makes: a connection chosen from the
// manager's list, a database file and a login where the connection asks for them, the table
// chosen from the connection's list, and the page showing its records. The table source of the
// calculation finds the pages here by their tab caption.
//
// The questions go through the std::function members, so that the window can use its own
// dialogs and tests can answer them; without an answer set the question counts as cancelled.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "pages/ProEdit.h"

namespace quorbel {

class TForm6;
class TOdbcTable;
class TOdbcTableSource;
class TPageListControl;
class TTablePage;

class TDatabasePages : public QObject {
    Q_OBJECT
public:
    // The table source, when given, finds the table pages through this object.
    TDatabasePages(TForm6& manager, TPageListControl& pages, TOdbcTableSource* source,
                   QObject* parent = nullptr);

    // "Open": the new table page, or null when the user stopped or the table could not be
    // opened (the page is gone again then).
    TPage* Open();

    // The open table of the page whose tab caption is page.
    TOdbcTable* FindTable(const std::string& page) const;
    TTablePage* TablePage(const TPage* page) const;

    // The folder of the database file dialog (CONNECTPATH) and the grid's font size
    // (DBGRIDFONTSIZE), kept by the window.
    QString ConnectFolder;
    int GridFontSize = 12;

    // The choice of connection (TChooseDBRequest); the chosen name.
    std::function<std::optional<QString>(const QStringList& names)> ChooseConnection;
    // An open dialog in the folder; the chosen file, empty when cancelled.
    std::function<QString(const QString& folder)> AskFile;
    // The login window (TLoginRequest) for the database; false when cancelled.
    std::function<bool(const QString& database, QString& user, QString& password)> AskLogin;
    // The program's list message box with the tables; the chosen one.
    std::function<std::optional<QString>(const QStringList& tables)> ChooseTable;
    // A plain message box.
    std::function<void(const QString& text)> ShowMessage;
    // The platform's error handling, given the driver's report (the password blotted out).
    std::function<void(const QString& error)> ReportError;

signals:
    void ConnectFolderChanged(const QString& folder); // CONNECTPATH

private:
    void Fail(TPage* page, const QString& message);

    TForm6& manager_;
    TPageListControl& pages_;
};

} // namespace quorbel
