#pragma once
// The two request dialogs of the Open command: the choice of a connection and the login.

#include <QString>
#include <QStringList>

#include "app/dialogs/RequestDialogs.h"

class QLineEdit;

namespace quorbel {

// "Choose connection" over the list of connections: Ok or a double click chooses; Ok without a
// chosen line beeps and keeps the dialog open; Cancel stops.
class TChooseDBRequest : public TListBoxRequest {
    Q_OBJECT
public:
    explicit TChooseDBRequest(QWidget* mainWindow);
    // mrOk with the chosen name, or another result.
    int Choose(const QStringList& names, QString& chosen);
};

// "Login to " + the database name, a user edit and a password edit showing "*"; Ok and Cancel,
// no title-bar buttons.
class TLoginRequest : public TRequest {
    Q_OBJECT
public:
    explicit TLoginRequest(QWidget* mainWindow);
    // mrOk with user and password, or another result.
    int Ask(const QString& database, QString& user, QString& password);

    QLineEdit* UserEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
};

} // namespace quorbel
