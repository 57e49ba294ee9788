/*
 * Builds and runs the two requests of the Open command on the shared request-dialog base. Each
 * call builds its widgets, shows the request, copies the answer out only on mrOk and then takes
 * the widgets down again, so each call starts from a fresh dialog.
 */
#include "app/database/DatabaseRequests.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "window/DialogFrame.h"

namespace quorbel {

TChooseDBRequest::TChooseDBRequest(QWidget* mainWindow) : TListBoxRequest(mainWindow) {}

int TChooseDBRequest::Choose(const QStringList& names, QString& chosen) {
    InitListDialog();
    Prompt->setText(QStringLiteral("Choose connection"));
    Prompt->adjustSize();
    ChoiceList->addItems(names);
    // A double click closes with mrOk directly, without the Ok action's check.
    connect(ChoiceList, &QListWidget::itemDoubleClicked, this, [this] { done(mrOk); });
    SetOkAction([this] {
        // Ok without a current line beeps and returns without calling done, so the dialog stays
        // open.
        if (!ChoiceList->currentItem()) {
            QApplication::beep();
            return;
        }
        done(mrOk);
    });
    const int result = ShowRequest();
    // On any other result, or with no current line, chosen keeps the caller's value.
    if (result == mrOk && ChoiceList->currentItem()) chosen = ChoiceList->currentItem()->text();
    FreeListRequest();
    return result;
}

TLoginRequest::TLoginRequest(QWidget* mainWindow) : TRequest(mainWindow) {}

int TLoginRequest::Ask(const QString& database, QString& user, QString& password) {
    BuildRequestFrame(mbOk | mbCancel, false);
    QLabel* line = AddLabel(QStringLiteral("Login to ") + database, 35, 25, 10);
    QLabel* userLabel = AddLabel(QStringLiteral("Username"), 35, 65, 10);
    QLabel* passwordLabel = AddLabel(QStringLiteral("Password"), 35, 105, 10);
    UserEdit = new QLineEdit(this);
    UserEdit->setObjectName(QStringLiteral("UserEdit"));
    UserEdit->setGeometry(130, 62, Frame->width() - 130, 20);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    PasswordEdit->setGeometry(130, 102, Frame->width() - 130, 20);
    UserEdit->show();
    PasswordEdit->show();
    UserEdit->setFocus();
    const int result = ShowRequest();
    if (result == mrOk) {
        user = UserEdit->text();
        password = PasswordEdit->text();
    }
    // The labels and edits are deleted and the public pointers cleared before FreeFrame, so the
    // pointers do not outlive their widgets and the next Ask builds them anew.
    for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(userLabel),
                       static_cast<QWidget*>(passwordLabel), static_cast<QWidget*>(UserEdit),
                       static_cast<QWidget*>(PasswordEdit)})
        delete w;
    UserEdit = PasswordEdit = nullptr;
    FreeFrame();
    return result;
}

} // namespace quorbel
