#pragma once
// The program's own message boxes and the three small choosers on the same frame (column
// space, keyboard layout, database table). One object builds them; at most one of its dialogs
// exists at a time, and building the next one closes the one before.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "app/dialogs/FrameDialog.h"

namespace quorbel {

class TQuorbelMsg : public QObject {
    Q_OBJECT
public:
    explicit TQuorbelMsg(QWidget* mainWindow);
    ~TQuorbelMsg() override;

    // Flags: the buttons (mbOk, mbYes, mbNo, mbCancel; 0 counts as mbOk) and mbModal. A modal
    // message returns the button's result; any other is shown and returns mrNone at once, and
    // its "Ok" closes it.
    int ShowMessage(const QString& text, uint8_t flags);

    // Column space: Ok with a whole number sets columnSpace to it, never below 2; Ok with any
    // other text leaves it. Returns mrOk or mrCancel.
    int ColumnSpaceDialog(int& columnSpace);

    // The keyboard layouts by name; on mrOk index is the line chosen.
    int KeyboardChooser(const QStringList& layouts, int& index);

    // The tables of a database; on mrOk (Ok or a double click) ChosenText is the line chosen,
    // empty when none was.
    int TableChooser(const QStringList& tables);
    QString ChosenText;

    // The dialog shown now, if any.
    TFrameDialog* Dialog() const { return dialog_; }

private:
    TFrameDialog* Build(uint8_t buttons, bool closeBox);
    int RunModal();
    int ListChooser(const QString& label, const QStringList& lines, int current,
                    bool doubleClickAnswers, QString* chosenText, int* chosenRow);

    QPointer<QWidget> main_;
    QPointer<TFrameDialog> dialog_;
};

} // namespace quorbel
