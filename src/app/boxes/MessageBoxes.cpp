/*
 * Builds the program's message dialogs and small choosers on a TFrameDialog, keeping at most one
 * in dialog_. Build ends and schedules deletion of the previous dialog before making the next one.
 * RunModal deletes the dialog afterwards only if it is still the current one, because a nested
 * Build during exec may already have replaced and scheduled it. The choosers rewire the Ok button
 * so that their own reading of the fields runs before the dialog finishes with mrOk. Their results
 * are copied back to the caller only on mrOk.
 */
#include "app/boxes/MessageBoxes.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "window/DialogFrame.h"

namespace quorbel {

namespace {

// The column-space choices are padded to three characters, matching the width-3 edit text set in
// ColumnSpaceDialog.
const char* const ColumnSpaceItems[] = {"  2", "  3", "  4", "  5", "  6", "  8",
                                        " 10", " 12", " 16", " 20", " 30", "100"};

// The positive button answers through the caller's own check instead of at once.
void ReplaceOkAction(QPushButton* ok, QObject* context, std::function<void()> action) {
    // This drops every connection from ok's signals to context and then connects action, so any
    // handler that had context as receiver no longer runs on a click.
    ok->disconnect(context);
    QObject::connect(ok, &QPushButton::clicked, context, std::move(action));
}

} // namespace

TQuorbelMsg::TQuorbelMsg(QWidget* mainWindow) : QObject(mainWindow), main_(mainWindow) {}

// Deletes the dialog that is still held, if any.
TQuorbelMsg::~TQuorbelMsg() {
    delete dialog_;
}

TFrameDialog* TQuorbelMsg::Build(uint8_t buttons, bool closeBox) {
    if (TFrameDialog* old = dialog_) {
        // Hidden at once and deleted later: it may still be inside its own modal loop.
        dialog_ = nullptr;
        old->done(mrNone);
        old->deleteLater();
    }
    dialog_ = new TFrameDialog(main_);
    dialog_->setObjectName(QStringLiteral("QuorbelMsg"));
    dialog_->BuildFrame(buttons, closeBox);
    return dialog_;
}

int TQuorbelMsg::RunModal() {
    // The QPointer goes null if the dialog is destroyed during exec. The comparison with dialog_
    // also skips the deletion when a Build inside exec has already replaced it and scheduled the
    // old one.
    QPointer<TFrameDialog> shown = dialog_;
    const int result = shown->exec();
    if (shown && shown == dialog_) {
        dialog_ = nullptr;
        shown->deleteLater();
    }
    return result;
}

int TQuorbelMsg::ShowMessage(const QString& text, uint8_t flags) {
    flags = MessageFlags(flags);
    TFrameDialog* d = Build(flags, true);
    QLabel* label = d->AddLabel(text, 32, 32, 9);
    label->setObjectName(QStringLiteral("MessageLabel"));
    if (flags & mbModal) return RunModal();
    QPointer<TFrameDialog> shown = d;
    // A non-modal dialog frees itself when finished. dialog_ is cleared only if it still points to
    // this one, so a dialog built later is not lost, and the QPointer covers a dialog already
    // deleted by Build.
    connect(d, &QDialog::finished, this, [this, shown] {
        if (!shown) return;
        if (shown == dialog_) dialog_ = nullptr;
        shown->deleteLater();
    });
    d->show();
    return mrNone;
}

int TQuorbelMsg::ColumnSpaceDialog(int& columnSpace) {
    TFrameDialog* d = Build(mbOk | mbCancel, true);
    d->AddLabel(QStringLiteral("Minimum number of columns between \ndifferent Expressions\n\n"
                               "Columns:"),
                30, 30, 10);
    auto* box = new QComboBox(d);
    box->setObjectName(QStringLiteral("ColumnSpaceBox"));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    QFont f = box->font();
    f.setPointSize(8);
    box->setFont(f);
    for (const char* item : ColumnSpaceItems)
        box->addItem(QString::fromLatin1(item));
    // arg with width 3 right-aligns the number, so 5 shows as "  5", like the list items.
    box->setEditText(QStringLiteral("%1").arg(columnSpace, 3));
    box->setGeometry(110, 80, 60, 30);
    box->show();
    // The Ok handler writes value by reference. It can only run inside RunModal, while value is
    // still in scope.
    int value = columnSpace;
    auto* ok = d->findChild<QPushButton*>(QStringLiteral("OkButton"));
    ReplaceOkAction(ok, d, [d, box, &value] {
        // The previous value is passed in as the fallback for text that does not parse.
        value = ColumnSpaceFromText(box->currentText().toStdString(), value);
        d->done(mrOk);
    });
    const int result = RunModal();
    // Cancel or closing the dialog leaves columnSpace unchanged.
    if (result == mrOk) columnSpace = value;
    return result;
}

int TQuorbelMsg::ListChooser(const QString& label, const QStringList& lines, int current,
                             bool doubleClickAnswers, QString* chosenText, int* chosenRow) {
    TFrameDialog* d = Build(mbOk | mbCancel, false);
    d->AddLabel(label, 35, 25, 10);
    auto* frame = d->findChild<QFrame*>(QStringLiteral("Frame"));
    auto* list = new QListWidget(d);
    list->setObjectName(QStringLiteral("ChooserList"));
    // The list spans the frame's width less 16 pixels on each side, below the label.
    list->setGeometry(frame->x() + 16, 48, frame->width() - 32, 90);
    list->addItems(lines);
    // A current value outside the list, such as -1, leaves no row selected.
    if (current >= 0 && current < list->count()) list->setCurrentRow(current);
    list->show();
    auto answer = [d, list, chosenText, chosenRow] {
        const int row = list->currentRow();
        // With no row selected, chosenRow keeps its old value, while chosenText becomes empty.
        if (chosenRow && row >= 0) *chosenRow = row;
        if (chosenText) *chosenText = row >= 0 ? list->item(row)->text() : QString();
        d->done(mrOk);
    };
    ReplaceOkAction(d->findChild<QPushButton*>(QStringLiteral("OkButton")), d, answer);
    // A double click runs the same answer as Ok.
    if (doubleClickAnswers) connect(list, &QListWidget::itemDoubleClicked, d, answer);
    return RunModal();
}

int TQuorbelMsg::KeyboardChooser(const QStringList& layouts, int& index) {
    // row starts at index, so an Ok with no selection returns index unchanged.
    int row = index;
    const int result =
        ListChooser(QStringLiteral("Choose your keyboard"), layouts, index, false, nullptr, &row);
    if (result == mrOk) index = row;
    return result;
}

int TQuorbelMsg::TableChooser(const QStringList& tables) {
    QString text;
    const int result =
        ListChooser(QStringLiteral("Choose Table"), tables, -1, true, &text, nullptr);
    // ChosenText changes only on mrOk.
    if (result == mrOk) ChosenText = text;
    return result;
}

} // namespace quorbel
