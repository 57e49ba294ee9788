#pragma once
// The reference dialog of a rendered box (TResultMsg): the variable the box shows, collected
// from the page with "Paste" or typed after a click on its picture, and for a result box its
// format. Chart boxes have a second picture for the X-axis reference. The checks and what is
// stored live in the core TResultMsg; this window only shows them.

#include <QWidget>

#include <functional>
#include <optional>

#include "app/boxes/MsgFrame.h"
#include "boxes/ResultBox.h"

class QLineEdit;
class QPushButton;

namespace quorbel {

// The page's selection for "Paste"; none when nothing is selected.
using TSelectionSource = std::function<std::optional<TRect>()>;

// A reference drawn as the page draws its cells: Symbol-font letters, plain letters and
// raised letters one after another on white.
class TReferencePicture : public QWidget {
    Q_OBJECT
public:
    TReferencePicture(const TReference& reference, QWidget* parent);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const TReference& reference_;
};

class TResultMsgDialog : public TMsgFrame {
    Q_OBJECT
public:
    TResultMsgDialog(QWidget* mainWindow, TBoxList& list, TObjBox& box, TSelectionSource selection);

    TResultMsg& Msg() { return msg_; }
    TReferencePicture* ReferencePicture() const { return picture_; }
    QLineEdit* ReferenceEdit() const { return edit_; }
    QLineEdit* FormatEdit() const { return format_; }             // result boxes only
    TReferencePicture* XAxisPicture() const { return xPicture_; } // chart boxes only
    QLineEdit* XAxisEdit() const { return xEdit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* PasteButton() const { return paste_; }
    QPushButton* XAxisPasteButton() const { return xPaste_; }

    // The buttons and the clicks on the pictures, callable without the mouse.
    void StartTyping(TReferenceField field);
    bool Paste(TReferenceField field);
    bool Ok();

private:
    void ShowFields();

    TResultMsg msg_;
    TSelectionSource selection_;
    TReferencePicture* picture_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLineEdit* format_ = nullptr;
    TReferencePicture* xPicture_ = nullptr;
    QLineEdit* xEdit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* paste_ = nullptr;
    QPushButton* xPaste_ = nullptr;
};

// Text typed into a dialog as the page's single-byte cells; characters without one read "?".
std::string CellBytesOf(const QString& text);

} // namespace quorbel
