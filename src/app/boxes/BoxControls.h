#pragma once
// TBoxControls: the controls of picture boxes, text boxes and sliders over the page view. The
// rendered boxes have their widgets in the box layer; this adds
//  - a picture control for every picture box and every text box shown as the picture of its
//    text, moved by the mouse through the box list, with the picture menu;
//  - a rich text editor for a text box being edited, rendered into the box's picture when it
//    loses the focus; the text box menu;
//  - a slider panel with its name, a vertical track bar with ticks on both sides and the
//    selection band; releasing a moved track, or Enter on it, calculates again.
// It listens to the box list after the box layer and passes everything on to it.

#include <QFrame>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <map>

#include "boxes/ObjectBoxes.h"
#include "boxes/Rtf.h"

class QMenu;
class QSlider;
class QLabel;
class QMimeData;

namespace quorbel {

class TMainWindow;
class TBoxControls;

// Rich text between the worksheet's model and an editor's document.
void RichTextToDocument(const TRichText& text, QTextDocument& doc);
TRichText DocumentToRichText(const QTextDocument& doc);
// A picture's bytes decoded, with an allocation limit; a null image when they are no picture.
QImage DecodePicture(const TPicture& picture);
// An image as a Windows bitmap file, or as JPEG at quality 90.
TPicture EncodePicture(const QImage& image, TPictureFormat format);

// The picture of a picture box or of a text box shown as one.
class TPictureControl : public QWidget {
    Q_OBJECT
public:
    TPictureControl(TBoxControls& owner, TObjBox& box, QWidget* parent);
    TObjBox* Box() const { return box_; }
    void Forget() { box_ = nullptr; }
    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TBoxControls& owner_;
    TObjBox* box_;
    QImage image_;
};

// The editor of a text box.
class TTextBoxEditor : public QTextEdit {
    Q_OBJECT
public:
    TTextBoxEditor(TBoxControls& owner, TObjBox& box, QWidget* parent);
    TObjBox* Box() const { return box_; }
    void Forget() { box_ = nullptr; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The editor's own corner: a press there resizes the box instead of selecting text.
    bool InCorner(const QPoint& viewportPos) const;

    TBoxControls& owner_;
    TObjBox* box_;
    bool resizing_ = false;
};

// The panel of a slider.
class TSliderPanel : public QFrame {
    Q_OBJECT
public:
    TSliderPanel(TBoxControls& owner, TObjBox& box, QWidget* parent);
    TObjBox* Box() const { return box_; }
    void Forget() { box_ = nullptr; }
    // Name, range, ticks, position and selection from the box.
    void Show();
    QSlider* Track() const { return track_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TBoxControls& owner_;
    TObjBox* box_;
    QLabel* name_;
    QSlider* track_;
    bool showing_ = false;
};

class TBoxControls : public QObject, private IBoxObserver {
    Q_OBJECT
public:
    explicit TBoxControls(TMainWindow& window);
    ~TBoxControls() override;

    // The Insert and Edit commands.
    void InsertImageFile();
    void InsertTextFile();
    TObjBox* InsertTextBox();
    TObjBox* InsertSlider();
    void TextBoxToImage();
    void ToggleShowTextBox();
    void PasteToBox();
    // A new picture box from a file: false (with "Image Load Error") when it cannot be read.
    bool LoadImageFile(const QString& path);
    bool LoadTextFile(const QString& path);

    // The file dialogs; tests answer them. An empty answer cancels.
    std::function<QString()> AskImageFile;
    std::function<QString()> AskTextFile;

    QWidget* ControlOf(const TObjBox* box) const;
    TTextBoxEditor* EditorOf(const TObjBox* box) const;
    TSliderPanel* SliderOf(const TObjBox* box) const;
    TPictureControl* PictureOf(const TObjBox* box) const;

    // --- from the controls -----------------------------------------------------------------

    void MousePress(TObjBox& box, QWidget& control, QMouseEvent* event);
    void MouseMove(TObjBox& box, QWidget& control, QMouseEvent* event);
    void MouseRelease(TObjBox& box, QWidget& control, QMouseEvent* event);
    void PictureMenu(TObjBox& box, const QPoint& globalPos);
    void TextMenu(TObjBox& box, TTextBoxEditor& editor, const QPoint& globalPos);
    void SliderMenu(TObjBox& box, const QPoint& globalPos);
    // Turns the editor's text into the box's picture; false when it stays in editing.
    bool RenderTextBox(TObjBox& box, bool white = false);
    void EditTextBox(TObjBox& box);
    void TextEdited(TObjBox& box);
    void SliderMoved(TObjBox& box, int position);
    void SliderReleased(TObjBox& box);
    void SliderEnter(TObjBox& box);
    void ChangeSliderName(TObjBox& box);
    TMainWindow& Window() { return window_; }

private:
    void BoxUndoStep() override;
    void BoxChanged(TObjBox& box) override;
    void BoxDeleting(TObjBox& box) override;
    void BoxContentChanged(TObjBox& box) override;
    void StackingChanged() override;

    void Place(TObjBox& box);
    void DropControls(const TObjBox* box);
    QWidget* Viewport() const;
    QPoint Origin() const;
    TObjBox* NewTextBox(const TRichText& text, bool edit);
    void ShowPictureBox(TObjBox& box);

    TMainWindow& window_;
    TBoxList& boxes_;
    IBoxObserver* next_;
    std::map<const TObjBox*, QPointer<TPictureControl>> pictures_;
    std::map<const TObjBox*, QPointer<TTextBoxEditor>> editors_;
    std::map<const TObjBox*, QPointer<TSliderPanel>> sliders_;
    bool rendering_ = false;
};

} // namespace quorbel
