// Picture boxes, text boxes and sliders in the window: the Insert and Edit commands, and the
// pictures a worksheet file keeps in the form the "save as JPEG" setting asks for.

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <functional>

#include "app/MainWindow.h"
#include "app/WindowFeatures.h"
#include "app/boxes/BoxControls.h"

namespace quorbel {

namespace {

// The tool bar's buttons of these commands are small pictures that say their command in their
// hint: the bar stays short.
QIcon Painted(const std::function<void(QPainter&)>& paint) {
    // A 24 x 24 transparent pixmap with antialiasing on; the callback draws in its pixel
    // coordinates.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pm);
}

// The shared box outline of the insert icons: a dark grey frame from (2, 3), 19 by 17, in the
// given fill.
void Framed(QPainter& p, const QColor& fill) {
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(fill);
    p.drawRect(2, 3, 19, 17);
}

// Text lines every 4 px from "from" through "to", both ends included: Lines(p, 6, 18) draws at y =
// 6, 10, 14 and 18.
void Lines(QPainter& p, int from, int to) {
    p.setPen(QPen(Qt::darkGray, 1));
    for (int y = from; y <= to; y += 4)
        p.drawLine(6, y, 17, y);
}

// The action always gets the icon. The tool button is found by the object name "Tool" plus button,
// so "TextBox" looks up "ToolTextBox". When no such button exists, only the action's icon changes.
void ToolIcon(TMainWindow& w, TCommandId id, const QString& button, const QString& hint,
              const std::function<void(QPainter&)>& paint) {
    w.Action(id)->setIcon(Painted(paint));
    auto* b = w.findChild<QToolButton*>(QStringLiteral("Tool") + button);
    if (!b) return;
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setToolTip(hint);
}

void ToolIcons(TMainWindow& w) {
    using enum TCommandId;
    ToolIcon(w, EditPasteToBox, QStringLiteral("PastetoBox"),
             QStringLiteral("Paste from clipboard to box"), [](QPainter& p) {
                 p.setPen(QPen(Qt::darkGray, 1));
                 p.setBrush(QColor(0xD8, 0xB0, 0x70));
                 p.drawRect(4, 3, 15, 19);
                 p.setBrush(Qt::white);
                 p.drawRect(8, 9, 12, 10);
             });
    ToolIcon(w, InsertImageFile, QStringLiteral("ImageFile"), QStringLiteral("Insert Image File"),
             [](QPainter& p) {
                 Framed(p, QColor(0x70, 0xA8, 0xE8));
                 p.setPen(Qt::NoPen);
                 p.setBrush(QColor(0x40, 0xA0, 0x40));
                 // The ellipse reaches past the 24 px bottom edge and is clipped there to a hill.
                 p.drawEllipse(QPoint(9, 22), 11, 7);
                 p.setBrush(QColor(0xF0, 0xD0, 0x30));
                 p.drawEllipse(QPoint(16, 8), 3, 3);
             });
    ToolIcon(w, InsertTextFile, QStringLiteral("TextFile"), QStringLiteral("Insert Text File"),
             [](QPainter& p) {
                 p.setPen(QPen(Qt::darkGray, 1));
                 p.setBrush(Qt::white);
                 p.drawRect(4, 2, 15, 20);
                 Lines(p, 6, 18);
             });
    ToolIcon(w, InsertTextBox, QStringLiteral("TextBox"), QStringLiteral("Insert Text Box"),
             [](QPainter& p) {
                 Framed(p, QColor(0x00, 0xFF, 0xFF));
                 Lines(p, 7, 16);
             });
    ToolIcon(w, InsertShowTextBox, QStringLiteral("ShowTextBox"), QStringLiteral("Show Text Box"),
             [](QPainter& p) {
                 Framed(p, QColor(0xCF, 0xFF, 0xCF));
                 p.setPen(QPen(QColor(0, 128, 0), 1));
                 p.setBrush(Qt::NoBrush);
                 p.drawRect(4, 5, 15, 13);
             });
    ToolIcon(w, InsertSlider, QStringLiteral("Slider"), QStringLiteral("Insert Slider"),
             [](QPainter& p) {
                 // A 2 px upright track with tick marks on both sides every 4 px from y = 4 to 20,
                 // and a filled rectangle as the thumb.
                 p.setPen(QPen(Qt::darkGray, 2));
                 p.drawLine(12, 3, 12, 21);
                 p.setPen(QPen(Qt::darkGray, 1));
                 for (int y = 4; y <= 20; y += 4) {
                     p.drawLine(6, y, 8, y);
                     p.drawLine(16, y, 18, y);
                 }
                 p.setBrush(QColor(0x30, 0x70, 0xD0));
                 p.drawRect(8, 10, 8, 5);
             });
}

} // namespace

void WireBoxes(TMainWindow& w) {
    // Each command handler captures this one controls object by pointer.
    auto* controls = new TBoxControls(w);
    controls->setObjectName(QStringLiteral("BoxControls"));
    w.Handle(TCommandId::InsertImageFile, [controls] { controls->InsertImageFile(); });
    w.Handle(TCommandId::InsertTextFile, [controls] { controls->InsertTextFile(); });
    w.Handle(TCommandId::InsertTextBox, [controls] { controls->InsertTextBox(); });
    w.Handle(TCommandId::InsertTextBoxToImage, [controls] { controls->TextBoxToImage(); });
    w.Handle(TCommandId::InsertShowTextBox, [controls] { controls->ToggleShowTextBox(); });
    w.Handle(TCommandId::EditPasteToBox, [controls] { controls->PasteToBox(); });
    w.Handle(TCommandId::InsertSlider, [controls] { controls->InsertSlider(); });
    // Converts a picture to JPEG or bitmap, whichever the applied SaveJpeg preference asks for,
    // before it goes into a file. The picture is left as it was when it is already in that format,
    // is empty, cannot be decoded, or encodes to no bytes, so a failed conversion still saves the
    // original.
    w.Session().PictureForFile = [&w](TPicture& picture) {
        const TPictureFormat want =
            w.Preferences().Applied().SaveJpeg ? TPictureFormat::Jpeg : TPictureFormat::Bitmap;
        if (picture.Format == want || picture.Bytes.empty()) return;
        const QImage image = DecodePicture(picture);
        if (image.isNull()) return;
        TPicture encoded = EncodePicture(image, want);
        if (!encoded.Bytes.empty()) picture = std::move(encoded);
    };
    w.EnableFeature(TFeature::PictureBoxes);
    w.EnableFeature(TFeature::Sliders);
    // Checkable, so the Show Text Box action can show its on or off state.
    w.Action(TCommandId::InsertShowTextBox)->setCheckable(true);
    // Runs after the handlers are wired; each icon is set on the action whether or not its tool
    // button exists.
    ToolIcons(w);
}

} // namespace quorbel
