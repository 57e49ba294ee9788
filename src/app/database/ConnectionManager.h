#pragma once
// The connection manager ("Quorbel Connection Manager"): a window of its own, not modal, where
// the stored database connections are chosen, edited, tested, saved and deleted. Its form is the
// connection being edited; the Open command loads a connection into it and reads it back.
//
// Messages and the delete question go through the std::function members, so that the window can
// use its own message boxes and tests can answer them; the defaults are Qt's.

#include <QString>
#include <QWidget>

#include <functional>

#include "database/FormDBAdmin.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace quorbel {

class TForm6 : public QWidget {
    Q_OBJECT
public:
    TForm6(ISettingsStore& store, QWidget* mainWindow);

    TConnectionStore& Connections() { return connections_; }

    // "Manager": shown 120 pixels right of and 160 below the main window's top-left corner.
    void ShowManager();

    // The form as it stands, and a connection put into it (the string rebuilt).
    TConnectionForm Form() const;
    void SetForm(const TConnectionForm& form);
    // Loads a stored connection into the form; false when there is none of that name.
    bool LoadConnection(const QString& name);
    // The login window's answer: user and password into the form.
    void SetLogin(const QString& user, const QString& password);
    // What the "Connection" box shows: the string, the password masked under "Hide".
    QString DisplayedConnection() const;

    // The buttons.
    void NewConnection();
    bool TestConnectionClick();
    bool SaveConnection();
    bool DeleteConnection();
    // Fills "Choose Connection" with every stored connection.
    void FillChooser();
    // "Set Preferences": the default connections, then the chooser again.
    void SetDefaultConnections();

    std::function<void(const QString& text)> ShowMessage;
    std::function<bool(const QString& question)> AskYesNo;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* AddEdit(const char* name);
    void RebuildString();
    void FollowHide();
    void Message(const QString& text);

    TConnectionStore connections_;
    QWidget* main_;
    QComboBox* chooser_;
    QLineEdit* name_;
    QLineEdit* driver_;
    QLineEdit* server_;
    QLineEdit* port_;
    QLineEdit* database_;
    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* hidePassword_;
    QLineEdit* options_;
    QPlainTextEdit* extension_;
    QLineEdit* fileToken_;
    QCheckBox* fileCheck_;
    QCheckBox* loginCheck_;
    QCheckBox* hideConnection_;
    QRadioButton* sqlStandard_;
    QRadioButton* sqlExcel_;
    QLineEdit* display_;
};

} // namespace quorbel
