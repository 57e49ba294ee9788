#pragma once
// The request dialogs: the small questions the program asks for a value (the input statement,
// a slider name), a choice from a list (the menu statement, a database), an acknowledgement
// (the display statement) or a font size. One shared instance is rebuilt for every question;
// a few classes are made on demand. All of them stand on the common frame.
//
// A caller builds the question, sets the caption and texts or fills the list, shows it
// modally, reads the answer when the result is mrOk and frees it again, so that one question
// never sees the controls of another.

#include <QString>
#include <QStringList>

#include <functional>

#include "app/dialogs/FrameDialog.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorbel {

class TForm7 : public TFrameDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* mainWindow);

    // Run-time members: they exist from a build to the matching free.
    QLineEdit* EditField = nullptr;
    QFrame* Frame = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* NoButton = nullptr;
    QLabel* Prompt = nullptr;
    QListWidget* ChoiceList = nullptr;
    // The list line last clicked; kept between showings, -1 before any.
    int ChosenIndex = -1;

    void BuildRequestFrame(uint8_t buttons, bool closeBox);

    // Ok and Cancel with the prompt over a one-line edit; on showing, the edit has the focus
    // with its text selected.
    void BuildEditRequest(const QString& prompt);
    void SetRequestText(const QString& text);
    QString GetRequestText() const;
    void FreeEditRequest();

    // Ok and Cancel, no close box: the prompt over a list. A click chooses a line, a double
    // click chooses it and answers mrOk.
    void BuildListRequest();
    void FreeListRequest();

    // Ok alone, no close box: the prompt as the whole content.
    void BuildMessageRequest();
    void FreeMessageRequest();

    // A caller's own action for the positive button; it ends the dialog itself (done(mrOk))
    // when it accepts the input. Cleared by the next build.
    void SetOkAction(std::function<void()> action);

protected:
    void showEvent(QShowEvent* event) override;
    void CreateList(bool withClicks);
    void FreeFrame();

private:
    void SetPrompt(const QString& text, int left, int top);
};

class TRequest : public TForm7 {
    Q_OBJECT
public:
    using TForm7::TForm7;
    // Shows the dialog modally and returns its modal result.
    virtual int ShowRequest();
};

class TListBoxRequest : public TRequest {
    Q_OBJECT
public:
    using TRequest::TRequest;
    // As BuildListRequest, without the click handling: the subclass reads the list itself.
    void InitListDialog();
};

class TComboRequest : public TRequest {
    Q_OBJECT
public:
    using TRequest::TRequest;
    QComboBox* SizeBox = nullptr;
    QLabel* SizeLabel = nullptr;
};

class TEditFontSize : public TComboRequest {
    Q_OBJECT
public:
    TEditFontSize(QWidget* mainWindow, const QString& prompt);
    // The box's text as a decimal number, -1 when it is not one.
    int GetSize() const;
    void SetSize(int size);
};

class TSliderNameError : public TRequest {
    Q_OBJECT
public:
    explicit TSliderNameError(QWidget* mainWindow);
};

// ---- the questions of the language statements, with plain arguments ----------------------

// input: the prompt over an edit preset with value; on mrOk value holds the answer.
int RequestInput(TRequest& dialog, const QString& prompt, QString& value);
// menu: a list of lines under the title; on mrOk chosen is the line chosen, or -1 when the user
// confirmed without choosing one.
int RequestMenu(TRequest& dialog, const QString& title, const QStringList& lines, int& chosen);
// display: the value centred in the frame under the caption "Display Result".
int RequestDisplay(TRequest& dialog, const QString& text);

} // namespace quorbel
