/*
 * Wraps Qt SQL's QODBC driver. Each TOdbcTable registers a connection under its own name and
 * checks a table name against the list that connection gives. It then runs the TableQuery text and
 * fetches every row into one QSqlQueryModel, which both the grid and Read use. Read turns those
 * rows into TTableData through CellOf, which types each cell by its column. TOdbcTableSource lets
 * the calculation thread read a page: it finds the table through FindTable and runs the read on
 * the object's own thread while the caller waits.
 */
#include "platform/OdbcTables.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QThread>

#include <atomic>

#include "language/PageDirectory.h"

namespace quorbel {

namespace {

// QSqlDatabase names are global to the process, so each call must give a new one. The atomic
// counter yields quorbel-odbc-1, -2, … without repeats, even across threads.
QString NewConnectionName() {
    static std::atomic<int> next{1};
    return QStringLiteral("quorbel-odbc-%1").arg(next++);
}

// Falls back to a fixed text, so a caller never shows an empty reason.
QString DriverError(const QSqlError& e) {
    QString text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown driver error") : text;
}

// A null or a blob is 0; the integer, truth and floating types give their number (a 64-bit
// integer as the nearest real, like every number of the language); everything else, strings,
// decimals, currency and dates, its text.
TTableValue CellOf(const QVariant& v, QMetaType columnType) {
    TTableValue cell;
    if (v.isNull()) return cell;
    // The column's declared type decides the kind. The value's own type is used only when the
    // column gives none.
    const QMetaType type = columnType.isValid() ? columnType : v.metaType();
    switch (type.id()) {
    // A blob gives the same default cell as a null.
    case QMetaType::QByteArray:
        return cell;
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        cell.Kind = TTableValue::TKind::Number;
        cell.Number = v.toDouble();
        return cell;
    default:
        cell.Kind = TTableValue::TKind::Text;
        cell.Text = Utf8ToCells(v.toString().toStdString());
        return cell;
    }
}

} // namespace

bool TestConnection(const QString& connect, QString* error) {
    const QString name = NewConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connect);
        ok = db.open();
        // error is optional: with a null pointer the driver's reason is dropped.
        if (!ok && error) *error = DriverError(db.lastError());
        db.close();
    }
    // Runs only after the block has destroyed db, because Qt expects no QSqlDatabase handle of a
    // connection to remain when it is removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString WithoutPassword(QString text, const QString& password) {
    // Example: "dsn=x;pwd=s3" with password "s3" becomes "dsn=x;pwd=******". An empty password
    // leaves the text as it is.
    if (!password.isEmpty()) text.replace(password, QStringLiteral("******"));
    return text;
}

// Only the name is fixed here; the connection itself is registered on the first Open.
TOdbcTable::TOdbcTable(QObject* parent)
    : QObject(parent), connection_(NewConnectionName()),
      model_(std::make_unique<QSqlQueryModel>()) {}

// The model and its query go first, so that nothing uses the connection when it is closed and
// removed. Passing false to database() looks the connection up without opening it.
TOdbcTable::~TOdbcTable() {
    model_->clear();
    model_.reset();
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

// A second Open reuses the registered connection and only changes its connection string. error_ is
// written only on failure, so success does not clear an older message.
bool TOdbcTable::Open(const QString& connect) {
    QSqlDatabase db = QSqlDatabase::contains(connection_)
                          ? QSqlDatabase::database(connection_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connection_);
    db.setDatabaseName(connect);
    if (db.open()) return true;
    error_ = DriverError(db.lastError());
    return false;
}

bool TOdbcTable::IsOpen() const {
    return QSqlDatabase::contains(connection_) &&
           QSqlDatabase::database(connection_, false).isOpen();
}

QStringList TOdbcTable::Tables() const {
    // When closed, the list is empty, so Query then reports "no table".
    if (!IsOpen()) return {};
    return QSqlDatabase::database(connection_, false).tables(QSql::AllTables);
}

bool TOdbcTable::Query(const QString& table, bool squareBrackets) {
    // A name reaches the SQL text only if the driver itself listed it.
    if (!Tables().contains(table)) {
        error_ = QStringLiteral("no table ") + table;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // The database's own identifier quote, as the driver shows it around a plain name.
    const QString quoted =
        db.driver()->escapeIdentifier(QStringLiteral("x"), QSqlDriver::TableName);
    // A driver that gives "\"x\"" or "`x`" yields '"' or '`'. Any result not three characters long
    // falls back to '"'. A quote outside Latin-1 gives 0 from toLatin1, and the next line turns
    // that 0 into '"' as well.
    const char quote = quoted.size() == 3 ? char(quoted.at(0).toLatin1()) : '"';
    const std::string sql = TableQuery(table.toStdString(), squareBrackets, quote ? quote : '"');

    QSqlQuery query(db);
    query.setForwardOnly(false);
    if (!query.exec(QString::fromStdString(sql))) {
        error_ = DriverError(query.lastError());
        return false;
    }
    model_->setQuery(std::move(query));
    // The model fetches in batches. Without this loop, rowCount and Read would see only the rows
    // fetched so far.
    while (model_->canFetchMore())
        model_->fetchMore();
    // An error during fetching shows only on the model, after the loop.
    if (model_->lastError().isValid()) {
        error_ = DriverError(model_->lastError());
        return false;
    }
    // The table name is set only on full success.
    table_ = table;
    return true;
}

int TOdbcTable::RecordCount() const {
    return model_->rowCount();
}

int TOdbcTable::FieldCount() const {
    return model_->columnCount();
}

// Replaces whatever table held. Each row gets exactly Columns cells, taken from the model's header
// record.
void TOdbcTable::Read(TTableData& table) const {
    const QSqlRecord header = model_->record();
    table.Columns = header.count();
    table.Rows.assign(size_t(model_->rowCount()), {});
    for (int r = 0; r < model_->rowCount(); ++r) {
        const QSqlRecord record = model_->record(r);
        std::vector<TTableValue>& row = table.Rows[size_t(r)];
        row.reserve(size_t(table.Columns));
        for (int c = 0; c < table.Columns; ++c)
            row.push_back(CellOf(record.value(c), header.field(c).metaType()));
    }
}

TOdbcTableSource::TOdbcTableSource(QObject* parent) : QObject(parent) {}

bool TOdbcTableSource::ReadTable(const std::string& page, TTableData& table, std::string& error) {
    bool ok = false;
    // Captures by reference. This holds because every path below finishes the lambda before
    // ReadTable returns. ok stays false when the page is missing or its connection is closed.
    auto read = [&] {
        TOdbcTable* t = FindTable ? FindTable(page) : nullptr;
        if (!t || !t->IsOpen()) {
            error = "No open table page " + page;
            return;
        }
        t->Read(table);
        ok = true;
    };
    // Already on the object's thread, the read runs directly, because a blocking queued call to
    // its own thread would never return.
    if (QThread::currentThread() == thread())
        read();
    else if (OnUserInterface)
        OnUserInterface(read);
    else
        QMetaObject::invokeMethod(this, read, Qt::BlockingQueuedConnection);
    return ok;
}

} // namespace quorbel
