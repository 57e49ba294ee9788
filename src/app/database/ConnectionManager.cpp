/*
 * Runs the connection manager window, which edits the database connections kept in a settings
 * store. Form() reads every control into a TConnectionForm and SetForm writes one back.
 * RebuildString fills the read-only "Connection" line from Form() each time a line edit finishes
 * editing, the extension box loses focus, "Hide" toggles or a form is set. A non-spontaneous show
 * refills the chooser and loads the last connection or a blank form; messages and the delete
 * question go through the ShowMessage and AskYesNo hooks when set, otherwise through message
 * boxes.
 */
#include "app/database/ConnectionManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/OdbcTables.h"

namespace quorbel {

namespace {

QString Q(const std::string& s) {
    // Q and S convert between QString and UTF-8 std::string.
    return QString::fromStdString(s);
}

std::string S(const QString& s) {
    return s.toStdString();
}

} // namespace

TForm6::TForm6(ISettingsStore& store, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), connections_(store), main_(mainWindow) {
    setObjectName(QStringLiteral("ConnectionManager"));
    setWindowTitle(QStringLiteral("Quorbel Connection Manager"));

    auto* outer = new QVBoxLayout(this);
    chooser_ = new QComboBox(this);
    chooser_->setObjectName(QStringLiteral("ChooseConnection"));
    // Shown while no connection is selected, that is while the index is -1.
    chooser_->setPlaceholderText(QStringLiteral("Choose Connection"));
    outer->addWidget(chooser_);

    auto* fields = new QFormLayout;
    outer->addLayout(fields);
    name_ = AddEdit("ConnectionName");
    driver_ = AddEdit("DriverName");
    server_ = AddEdit("ServerIP");
    port_ = AddEdit("ServerPort");
    database_ = AddEdit("DataBase");
    user_ = AddEdit("User");
    password_ = AddEdit("Password");
    // Not made with AddEdit, so it has no editingFinished link; its toggled signal rebuilds the
    // string below.
    hidePassword_ = new QCheckBox(QStringLiteral("Hide"), this);
    hidePassword_->setObjectName(QStringLiteral("Hide"));
    options_ = AddEdit("Option");
    extension_ = new QPlainTextEdit(this);
    extension_->setObjectName(QStringLiteral("Extension"));
    extension_->setFixedHeight(60);
    // A QPlainTextEdit has no editingFinished signal, so eventFilter rebuilds the string when it
    // loses focus.
    extension_->installEventFilter(this);
    fileToken_ = AddEdit("FileCommand");
    fileCheck_ = new QCheckBox(QStringLiteral("Open Browser for File Selection"), this);
    fileCheck_->setObjectName(QStringLiteral("FileCheck"));
    loginCheck_ = new QCheckBox(QStringLiteral("Ask for Login"), this);
    loginCheck_->setObjectName(QStringLiteral("LoginCheck"));
    hideConnection_ = new QCheckBox(QStringLiteral("Hide Connection"), this);
    hideConnection_->setObjectName(QStringLiteral("HideConnection"));

    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(password_);
    passwordRow->addWidget(hidePassword_);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileToken_);
    fileRow->addWidget(fileCheck_);

    fields->addRow(QStringLiteral("Connection Name"), name_);
    fields->addRow(QStringLiteral("Driver Name"), driver_);
    fields->addRow(QStringLiteral("Server IP"), server_);
    fields->addRow(QStringLiteral("Server Port"), port_);
    fields->addRow(QStringLiteral("Data Base"), database_);
    fields->addRow(QStringLiteral("User"), user_);
    fields->addRow(QStringLiteral("Password"), passwordRow);
    fields->addRow(QStringLiteral("Option"), options_);
    fields->addRow(QStringLiteral("Extension"), extension_);
    fields->addRow(QStringLiteral("File command"), fileRow);
    fields->addRow(QString(), loginCheck_);
    fields->addRow(QString(), hideConnection_);

    auto* style = new QGroupBox(QStringLiteral("SQL Style"), this);
    auto* styleRow = new QHBoxLayout(style);
    sqlStandard_ = new QRadioButton(QStringLiteral("SQL Standard"), style);
    sqlStandard_->setObjectName(QStringLiteral("SQLStandard"));
    sqlExcel_ = new QRadioButton(QStringLiteral("Microsoft Excel"), style);
    sqlExcel_->setObjectName(QStringLiteral("MicrosoftExcel"));
    styleRow->addWidget(sqlStandard_);
    styleRow->addWidget(sqlExcel_);
    outer->addWidget(style);

    display_ = new QLineEdit(this);
    display_->setObjectName(QStringLiteral("Connection"));
    display_->setReadOnly(true);
    auto* displayRow = new QFormLayout;
    displayRow->addRow(QStringLiteral("Connection"), display_);
    outer->addLayout(displayRow);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    // Each button's object name is its caption.
    const auto button = [&](const QString& caption, std::function<void()> action) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(caption);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, std::move(action));
    };
    button(QStringLiteral("New"), [this] { NewConnection(); });
    button(QStringLiteral("Test"), [this] { TestConnectionClick(); });
    button(QStringLiteral("Save"), [this] { SaveConnection(); });
    button(QStringLiteral("Delete"), [this] { DeleteConnection(); });
    // Exit only hides the window, so its fields are kept until the next show reloads them.
    button(QStringLiteral("Exit"), [this] { hide(); });

    // textActivated fires on the user's choice only, not on the setCurrentIndex calls made in
    // code.
    connect(chooser_, &QComboBox::textActivated, this,
            [this](const QString& name) { LoadConnection(name); });
    connect(hidePassword_, &QCheckBox::toggled, this, [this] {
        FollowHide();
        RebuildString();
    });
    // A new window starts in SQL Standard style with the password echo matching "Hide".
    sqlStandard_->setChecked(true);
    FollowHide();
}

QLineEdit* TForm6::AddEdit(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    connect(edit, &QLineEdit::editingFinished, this, &TForm6::RebuildString);
    return edit;
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    if (watched == extension_ && event->type() == QEvent::FocusOut) RebuildString();
    // The event still goes on to the extension box.
    return QWidget::eventFilter(watched, event);
}

void TForm6::ShowManager() {
    // Placed 120 right and 160 down from the main window's frame corner.
    if (main_) move(main_->frameGeometry().topLeft() + QPoint(120, 160));
    show();
    raise();
    activateWindow();
}

void TForm6::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show, such as the window system restoring it, keeps the fields as they are.
    if (event->spontaneous()) return;
    const QString last = Q(connections_.LastConnection());
    FillChooser();
    // An empty last name or one that no longer loads gives a blank form.
    if (last.isEmpty() || !LoadConnection(last)) NewConnection();
}

TConnectionForm TForm6::Form() const {
    TConnectionForm f;
    f.Name = S(name_->text());
    f.Driver = S(driver_->text());
    f.Server = S(server_->text());
    f.Port = S(port_->text());
    f.Database = S(database_->text());
    f.User = S(user_->text());
    f.Password = S(password_->text());
    f.Options = S(options_->text());
    f.Extentions = S(extension_->toPlainText());
    f.FileToken = S(fileToken_->text());
    f.FileCheck = fileCheck_->isChecked();
    f.LoginCheck = loginCheck_->isChecked();
    // true means SQL Standard, false Microsoft Excel.
    f.SQLStyle = sqlStandard_->isChecked();
    f.HidePassword = hidePassword_->isChecked();
    f.HideConnection = hideConnection_->isChecked();
    return f;
}

void TForm6::SetForm(const TConnectionForm& f) {
    name_->setText(Q(f.Name));
    driver_->setText(Q(f.Driver));
    server_->setText(Q(f.Server));
    port_->setText(Q(f.Port));
    database_->setText(Q(f.Database));
    user_->setText(Q(f.User));
    password_->setText(Q(f.Password));
    options_->setText(Q(f.Options));
    extension_->setPlainText(Q(f.Extentions));
    fileToken_->setText(Q(f.FileToken));
    fileCheck_->setChecked(f.FileCheck);
    loginCheck_->setChecked(f.LoginCheck);
    (f.SQLStyle ? sqlStandard_ : sqlExcel_)->setChecked(true);
    hidePassword_->setChecked(f.HidePassword);
    hideConnection_->setChecked(f.HideConnection);
    FollowHide();
    RebuildString();
}

bool TForm6::LoadConnection(const QString& name) {
    TConnectionForm f;
    // When the store cannot load the name, the form stays as it was.
    if (!connections_.Load(S(name), f)) return false;
    SetForm(f);
    // findText returns -1 for a name not in the chooser, which leaves nothing selected.
    chooser_->setCurrentIndex(chooser_->findText(name));
    return true;
}

void TForm6::SetLogin(const QString& user, const QString& password) {
    user_->setText(user);
    password_->setText(password);
    RebuildString();
}

QString TForm6::DisplayedConnection() const {
    return display_->text();
}

void TForm6::RebuildString() {
    display_->setText(Q(ConnectionDisplay(Form())));
}

void TForm6::FollowHide() {
    password_->setEchoMode(hidePassword_->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
}

void TForm6::Message(const QString& text) {
    if (ShowMessage) {
        ShowMessage(text);
        return;
    }
    QMessageBox::information(this, QString(), text);
}

void TForm6::NewConnection() {
    SetForm(TConnectionForm{});
}

bool TForm6::TestConnectionClick() {
    RebuildString();
    const TConnectionForm f = Form();
    // The string tested is built from the form by TestConnectionString, not taken from the display
    // line.
    const bool ok = TestConnection(Q(TestConnectionString(f)));
    Message(ok ? QStringLiteral("OK, connected to data base!")
               : QStringLiteral("Unable to connect to data base!"));
    return ok;
}

bool TForm6::SaveConnection() {
    RebuildString();
    const TConnectionForm f = Form();
    // An unnamed connection is refused before the store sees it.
    if (f.Name.empty()) {
        Message(QStringLiteral("Missing connection name"));
        return false;
    }
    const bool ok = connections_.Save(f);
    // The chooser is refilled and then reselected by the name field, whatever Save returned.
    FillChooser();
    chooser_->setCurrentIndex(chooser_->findText(name_->text()));
    return ok;
}

bool TForm6::DeleteConnection() {
    const QString name = name_->text();
    const QString question = QStringLiteral("\n\r\n\rDelete connection: ") + name + " ?";
    // The AskYesNo hook, when set, takes the place of the message box.
    const bool yes = AskYesNo
                         ? AskYesNo(question)
                         : QMessageBox::question(this, QString(), question) == QMessageBox::Yes;
    if (!yes) return false;
    // Deletes by the name in the name field, whether or not it was ever saved.
    connections_.Delete(S(name));
    NewConnection();
    FillChooser();
    return true;
}

void TForm6::FillChooser() {
    chooser_->clear();
    for (const std::string& name : connections_.Names())
        chooser_->addItem(Q(name));
    // After refilling, no entry is selected, so the placeholder shows.
    chooser_->setCurrentIndex(-1);
}

void TForm6::SetDefaultConnections() {
    // The store's defaults are set, then the chooser is refilled with its names.
    connections_.SetDefaults();
    FillChooser();
}

} // namespace quorbel
