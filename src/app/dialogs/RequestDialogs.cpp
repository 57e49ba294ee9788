/*
 * Implements the request dialogs on the shared frame. In TForm7, each Build... call is paired with
 * a Free... call that deletes the controls the build made and nulls their pointers, so one
 * instance can be rebuilt for every question. RequestInput, RequestMenu and RequestDisplay each
 * run the whole sequence: build, show modally, read the answer, free. TRequest adds the modal show
 * and TListBoxRequest adds a list without click handling. TEditFontSize and TSliderNameError build
 * their controls once, in their constructors.
 */
#include "app/dialogs/RequestDialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "window/DialogFrame.h"
#include "window/StartUp.h"

namespace quorbel {

namespace {

constexpr uint32_t ChoiceListColor = 0xF6E6DF;

// Nulling the pointer after the delete is what lets SetRequestText, GetRequestText and showEvent
// tell whether an edit exists. Deleting a null pointer does nothing, so freeing a part that was
// never built is harmless.
template <class T> void Free(T*& widget) {
    delete widget;
    widget = nullptr;
}

QString Latin1(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

TForm7::TForm7(QWidget* mainWindow) : TFrameDialog(mainWindow) {
    setObjectName(QStringLiteral("Form7"));
    // BuildFrame sets the caption to the program title again, so this caption lasts only until the
    // first build.
    setWindowTitle(QStringLiteral("Form7"));
}

void TForm7::BuildRequestFrame(uint8_t buttons, bool closeBox) {
    // Copies the parts into the public members that callers and the Free... calls use; a button
    // the set leaves out stays null.
    TFrameParts parts = BuildFrame(buttons, closeBox);
    Frame = parts.Frame;
    OkButton = parts.OkButton;
    CancelButton = parts.CancelButton;
    NoButton = parts.NoButton;
}

void TForm7::SetPrompt(const QString& text, int left, int top) {
    // The prompt is created by every build and deleted by every free, so each question gets a
    // fresh label.
    Prompt = AddLabel(text, left, top, 10);
    Prompt->setObjectName(QStringLiteral("Prompt"));
}

void TForm7::FreeFrame() {
    Free(OkButton);
    Free(CancelButton);
    Free(NoButton);
    Free(Frame);
}

void TForm7::BuildEditRequest(const QString& prompt) {
    BuildRequestFrame(mbOk | mbCancel, true);
    SetPrompt(prompt, 35, 55);
    EditField = new QLineEdit(this);
    EditField->setObjectName(QStringLiteral("EditField"));
    QFont f = font();
    f.setPointSize(10);
    EditField->setFont(f);
    // Placed 30 below the prompt's top, with its width taken from the bevel so that it follows the
    // frame's geometry.
    EditField->setGeometry(35, 85, Frame->width() - 40, 20);
    EditField->show();
}

void TForm7::SetRequestText(const QString& text) {
    if (EditField) EditField->setText(text);
}

QString TForm7::GetRequestText() const {
    return EditField ? EditField->text() : QString();
}

void TForm7::FreeEditRequest() {
    Free(EditField);
    Free(Prompt);
    FreeFrame();
}

void TForm7::CreateList(bool withClicks) {
    BuildRequestFrame(mbOk | mbCancel, false);
    // The prompt starts empty; a caller that wants text sets it on Prompt afterwards.
    SetPrompt(QString(), 35, 25);
    ChoiceList = new QListWidget(this);
    ChoiceList->setObjectName(QStringLiteral("ChoiceList"));
    QFont f = font();
    f.setPointSize(10);
    ChoiceList->setFont(f);
    // Inset 16 pixels on each side of the bevel: x is Frame->x() + 16 and the width is
    // Frame->width() - 32.
    ChoiceList->setGeometry(Frame->x() + 16, 48, Frame->width() - 32, 90);
    QPalette pal = ChoiceList->palette();
    pal.setColor(QPalette::Base, ColorFromBgr(ChoiceListColor));
    ChoiceList->setPalette(pal);
    // A single click only records the row, while a double click records it and answers mrOk.
    // Without these handlers, ChosenIndex is never changed by the list.
    if (withClicks) {
        connect(ChoiceList, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { ChosenIndex = ChoiceList->row(item); });
        connect(ChoiceList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
            ChosenIndex = ChoiceList->row(item);
            done(mrOk);
        });
    }
    ChoiceList->show();
}

void TForm7::BuildListRequest() {
    CreateList(true);
}

void TForm7::FreeListRequest() {
    Free(ChoiceList);
    Free(Prompt);
    FreeFrame();
}

void TForm7::BuildMessageRequest() {
    BuildRequestFrame(mbOk, false);
    SetPrompt(QString(), 35, 25);
}

void TForm7::FreeMessageRequest() {
    Free(Prompt);
    FreeFrame();
}

void TForm7::SetOkAction(std::function<void()> action) {
    if (!OkButton) return;
    // disconnect(this) removes every connection from the button to this dialog, including the
    // done(result) connection BuildFrame made, so only the caller's action runs on a click.
    OkButton->disconnect(this);
    connect(OkButton, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}

void TForm7::showEvent(QShowEvent* event) {
    TFrameDialog::showEvent(event);
    // EditField is non-null only between BuildEditRequest and FreeEditRequest, so list and message
    // requests skip this. Focus is taken after the base class has placed the dialog.
    if (EditField) {
        EditField->setFocus();
        EditField->selectAll();
    }
}

int TRequest::ShowRequest() {
    return exec();
}

void TListBoxRequest::InitListDialog() {
    CreateList(false);
}

TEditFontSize::TEditFontSize(QWidget* mainWindow, const QString& prompt)
    : TComboRequest(mainWindow) {
    setWindowTitle(Latin1(ProgramTitle));
    BuildRequestFrame(mbOk | mbCancel, false);
    SizeLabel = AddLabel(prompt, 48, 80, 10);
    SizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    SizeBox = new QComboBox(this);
    SizeBox->setObjectName(QStringLiteral("SizeBox"));
    SizeBox->setEditable(true);
    SizeBox->setInsertPolicy(QComboBox::NoInsert);
    // Offers eleven sizes, 8 to 18. NoInsert keeps typed sizes out of the list while still
    // allowing them in the edit text.
    for (int size = 8; size <= 18; ++size)
        SizeBox->addItem(QString::number(size));
    // Uses the label's top, so the label and the box sit on one row.
    SizeBox->setGeometry(160, SizeLabel->y(), 48, SizeBox->sizeHint().height());
    SizeBox->show();
}

int TEditFontSize::GetSize() const {
    return RequestedFontSize(SizeBox->currentText().toStdString());
}

void TEditFontSize::SetSize(int size) {
    SizeBox->setEditText(QString::number(size));
}

TSliderNameError::TSliderNameError(QWidget* mainWindow) : TRequest(mainWindow) {
    BuildRequestFrame(mbOk, true);
    QLabel* label = AddLabel(
        QStringLiteral("\n\nSlider Name Error !\n\nSlider name double defined\n\n"), 35, 25, 10);
    label->setObjectName(QStringLiteral("Prompt"));
}

int RequestInput(TRequest& dialog, const QString& prompt, QString& value) {
    dialog.BuildEditRequest(prompt);
    dialog.SetRequestText(value);
    const int result = dialog.ShowRequest();
    // On any other result, value is left as it was, so a cancelled input keeps the caller's preset
    // text.
    if (result == mrOk) value = dialog.GetRequestText();
    dialog.FreeEditRequest();
    return result;
}

int RequestMenu(TRequest& dialog, const QString& title, const QStringList& lines, int& chosen) {
    dialog.BuildListRequest();
    // Set after the build because BuildFrame resets the caption to the program title.
    dialog.setWindowTitle(title);
    dialog.ChoiceList->addItems(lines);
    // A line chosen for an earlier question means nothing for this list.
    dialog.ChosenIndex = -1;
    const int result = dialog.ShowRequest();
    if (result == mrOk) chosen = dialog.ChosenIndex;
    dialog.FreeListRequest();
    return result;
}

int RequestDisplay(TRequest& dialog, const QString& text) {
    dialog.BuildMessageRequest();
    dialog.setWindowTitle(QStringLiteral("Display Result"));
    dialog.Prompt->setText(text);
    dialog.Prompt->adjustSize();
    const QRect f = dialog.Frame->geometry();
    // Centres the prompt by hand. With the bevel at x 10 and 300 wide and a prompt 100 wide, x =
    // 10 + (300 - 100) / 2 = 110. adjustSize has to run first so that the width matches the new
    // text.
    dialog.Prompt->move(f.x() + (f.width() - dialog.Prompt->width()) / 2,
                        f.y() + (f.height() - dialog.Prompt->height()) / 2);
    const int result = dialog.ShowRequest();
    dialog.FreeMessageRequest();
    return result;
}

} // namespace quorbel
