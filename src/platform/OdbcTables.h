#pragma once
// Database tables through ODBC (Qt SQL's QODBC driver over unixODBC): the test of a connection
// string, the open table of a table page (its own connection, the query of one listed table and
// the model its grid shows), and the table source through which the calculation thread reads
// table pages as fields. Every QSqlDatabase here lives and is used on the user-interface thread.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "database/FormDBAdmin.h"

class QSqlQueryModel;

namespace quorbel {

// Opens the connection string without a login prompt and closes it again. False with the
// driver's error in error.
bool TestConnection(const QString& connect, QString* error = nullptr);

// The text with every occurrence of the password blotted out, for messages built from what a
// driver said about a connection string.
QString WithoutPassword(QString text, const QString& password);

class TOdbcTable : public QObject {
    Q_OBJECT
public:
    explicit TOdbcTable(QObject* parent = nullptr);
    // Closes the query and the connection.
    ~TOdbcTable() override;

    // Each table has a connection of its own under this name.
    const QString& ConnectionName() const { return connection_; }

    // Opens the connection string without a login prompt; false with the driver's error.
    bool Open(const QString& connect);
    bool IsOpen() const;
    // The tables of the open connection, system tables included.
    QStringList Tables() const;
    // Runs "select * from" the table, quoted as an identifier of the connection's database, or
    // in square brackets. Only a table the connection lists is queried; false with the reason.
    bool Query(const QString& table, bool squareBrackets);
    const QString& Table() const { return table_; }
    QString LastError() const { return error_; }

    // What the grid shows: every record of the query.
    QSqlQueryModel* Model() const { return model_.get(); }
    int RecordCount() const;
    int FieldCount() const;

    // The records as the calculation reads them.
    void Read(TTableData& table) const;

private:
    QString connection_;
    QString table_;
    QString error_;
    std::unique_ptr<QSqlQueryModel> model_;
};

// The table pages by name, for the calculation thread. It lives on the user-interface thread;
// ReadTable, called on the calculation thread, reads the page there and waits for it.
class TOdbcTableSource final : public QObject, public ITableSource {
    Q_OBJECT
public:
    explicit TOdbcTableSource(QObject* parent = nullptr);

    // The open table of the page of that name (the tab's caption now, in the page list's own
    // bytes); null when there is none.
    std::function<TOdbcTable*(const std::string& page)> FindTable;
    // Runs fn on the user-interface thread and waits for it. By default a blocking queued call
    // to this object; the window may hand in its calculation host's own.
    std::function<void(const std::function<void()>& fn)> OnUserInterface;

    bool ReadTable(const std::string& page, TTableData& table, std::string& error) override;
};

} // namespace quorbel
