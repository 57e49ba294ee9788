/*
 * Gives the box list's boxes live Qt controls on the page view's viewport: picture controls, text
 * box editors and slider panels, kept in one map per kind keyed by box. TBoxControls puts itself
 * at the head of the box list's observer chain, passes each notification on to the observer it
 * replaced, and then places, raises or drops its controls. A text box switches between its editor
 * and a rendered picture: leaving the editor renders the text into an image, and a double click on
 * the picture brings the editor back. Mouse, menu and slider input from the controls goes back
 * through TBoxControls to the box list or the session.
 */
#include "app/boxes/BoxControls.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/boxes/BoxLayer.h"
#include "app/boxes/BoxWidget.h"
#include "app/dialogs/RequestDialogs.h"
#include "boxes/Picture.h"
#include "boxes/Slider.h"
#include "worksheet/CharMap.h"
#include "worksheet/Clipboard.h"

namespace quorbel {

namespace {

// The most memory a picture may take once decoded, and the largest picture file read.
constexpr int PictureAllocationLimitMB = 256;
// 64 << 20 is 67,108,864 bytes. LoadImageFile leaves larger files unread and reports the usual
// load error.
constexpr qint64 MaxPictureFileBytes = qint64(64) << 20;

// Stored colours keep red in the low byte. So 0x0000FF gives red 255, and 0xFF0000 gives blue 255.
QColor FromBgr(uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Inverse of FromBgr: pure red becomes 0x0000FF again.
uint32_t ToBgr(const QColor& c) {
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// 20 half-points is 10 pt, the same size the editor uses for its default font.
TRichFormat DefaultTextFormat() {
    TRichFormat f;
    f.Font = "Arial";
    f.HalfPoints = 20;
    return f;
}

// Scroll bars come on only when the stored value is 3, and then both bars are always on. Any other
// value turns both off, and TextMenu switches the value between 3 and 0.
void ApplyTextOptions(TTextBoxEditor& editor, const TTextBoxOptions& o) {
    editor.setLineWrapMode(o.WordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    editor.setReadOnly(o.ReadOnly);
    const Qt::ScrollBarPolicy p =
        o.ScrollBars == 3 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    editor.setHorizontalScrollBarPolicy(p);
    editor.setVerticalScrollBarPolicy(p);
}

// Both roles are set so the text area and the surrounding widget show the same colour.
void SetBackground(QWidget& w, const QColor& color) {
    QPalette pal = w.palette();
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Window, color);
    w.setPalette(pal);
}

} // namespace

// ---- rich text and pictures -------------------------------------------------------------------

void RichTextToDocument(const TRichText& text, QTextDocument& doc) {
    // The document is cleared first. The first paragraph then reuses the block that an empty
    // document already holds, so no empty leading paragraph appears.
    doc.clear();
    QTextCursor cursor(&doc);
    for (size_t i = 0; i < text.Paragraphs.size(); ++i) {
        const TRichParagraph& p = text.Paragraphs[i];
        QTextBlockFormat block;
        static constexpr Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                                  Qt::AlignJustify};
        // An alignment above 3 is clamped to justify, so a paragraph with Align 7 reads as
        // justified.
        block.setAlignment(align[std::min<size_t>(p.Align, 3)]);
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        for (const TRichRun& r : p.Runs) {
            QTextCharFormat f;
            f.setFontFamilies({FromUtf8(r.Format.Font)});
            // Half-points become points, so 21 becomes 10.5 pt.
            f.setFontPointSize(r.Format.HalfPoints / 2.0);
            f.setFontWeight(r.Format.Bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(r.Format.Italic);
            f.setFontUnderline(r.Format.Underline);
            f.setForeground(FromBgr(r.Format.Color));
            cursor.insertText(FromUtf8(r.Text), f);
        }
    }
}

// Walks the document block by block and fragment by fragment. Only font family, size, weight,
// italic, underline and colour are kept, and so neighbouring fragments that Qt keeps apart for
// other properties merge into one run.
TRichText DocumentToRichText(const QTextDocument& doc) {
    TRichText text;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        TRichParagraph p;
        const Qt::Alignment a = b.blockFormat().alignment();
        // Center is tested before right and justify, so a block whose flags include AlignHCenter
        // always reads as centred.
        p.Align = a & Qt::AlignHCenter   ? raCenter
                  : a & Qt::AlignRight   ? raRight
                  : a & Qt::AlignJustify ? raJustify
                                         : raLeft;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || frag.text().isEmpty()) continue;
            const QTextCharFormat f = frag.charFormat();
            TRichFormat rf;
            const QStringList families = f.fontFamilies().toStringList();
            rf.Font = families.isEmpty() ? std::string("Arial") : families.front().toStdString();
            // A fragment without a point size counts as 10 pt.
            const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : 10.0;
            // Sizes round to the nearest half point and are held to 2..3276 half-points: 10.25 pt
            // gives 21, and 0.4 pt gives 2.
            rf.HalfPoints = std::clamp(int(pt * 2 + 0.5), 2, 3276);
            rf.Bold = f.fontWeight() >= QFont::Bold;
            rf.Italic = f.fontItalic();
            rf.Underline = f.fontUnderline();
            // A fragment with no foreground brush is stored as colour 0.
            rf.Color = f.foreground().style() == Qt::NoBrush ? 0 : ToBgr(f.foreground().color());
            // The editor's line separator stands for a line break within the paragraph.
            std::string s = frag.text().replace(QChar(0x2028), QChar(' ')).toStdString();
            // A run continues the previous one only when every kept attribute is equal.
            if (!p.Runs.empty() && p.Runs.back().Format == rf)
                p.Runs.back().Text += s;
            else
                p.Runs.push_back({std::move(s), rf});
        }
        text.Paragraphs.push_back(std::move(p));
    }
    // An empty document still yields one empty paragraph, so readers of Paragraphs always find at
    // least one.
    if (text.Paragraphs.empty()) text.Paragraphs.emplace_back();
    return text;
}

// An empty byte buffer gives a null image without a read. Any failure to decode also comes back as
// a null image, which callers test with isNull.
QImage DecodePicture(const TPicture& picture) {
    if (picture.Bytes.empty()) return {};
    // setAllocationLimit is process-wide in Qt, so every image reader in the program gets this
    // limit from the first decode on.
    QImageReader::setAllocationLimit(PictureAllocationLimitMB);
    QByteArray bytes(reinterpret_cast<const char*>(picture.Bytes.data()),
                     qsizetype(picture.Bytes.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The decoder follows the stored format rather than the bytes: anything not marked Jpeg is
    // read as BMP.
    QImageReader reader(&buffer, picture.Format == TPictureFormat::Jpeg ? "jpeg" : "bmp");
    return reader.read();
}

TPicture EncodePicture(const QImage& image, TPictureFormat format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == TPictureFormat::Jpeg ? "jpeg" : "bmp");
    // JPEG is written at quality 90 from an RGB32 copy, which drops any alpha channel; bitmaps are
    // written from the image as it is.
    if (format == TPictureFormat::Jpeg) writer.setQuality(90);
    TPicture out;
    out.Format = format;
    // When writing fails, the picture keeps its format but has no bytes, and DecodePicture turns
    // that into a null image.
    if (!writer.write(format == TPictureFormat::Jpeg ? image.convertToFormat(QImage::Format_RGB32)
                                                     : image))
        return out;
    out.Bytes.assign(bytes.begin(), bytes.end());
    return out;
}

// ---- picture control ------------------------------------------------------------------------

TPictureControl::TPictureControl(TBoxControls& owner, TObjBox& box, QWidget* parent)
    : QWidget(parent), owner_(owner), box_(&box) {
    setObjectName(QStringLiteral("PictureBox"));
    // The widget paints everything itself and leaves nothing drawn while the image is null.
    setAttribute(Qt::WA_NoSystemBackground);
}

void TPictureControl::SetImage(const QImage& image) {
    image_ = image;
    update();
}

void TPictureControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (image_.isNull()) return;
    // Transparency is applied to a copy on every paint, and the stored image keeps its key colour.
    if (box_ && box_->Transparent) {
        // The colour of the bottom-left pixel lets the page show through.
        QImage shown = image_.convertToFormat(QImage::Format_ARGB32);
        // The key is the bottom-left pixel. Every pixel with the same RGB, whatever its alpha,
        // becomes fully transparent; on a 10×10 image the key is pixel (0, 9).
        const QRgb key = image_.pixel(0, image_.height() - 1);
        for (int y = 0; y < shown.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
            for (int x = 0; x < shown.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
        }
        p.drawImage(0, 0, shown);
        return;
    }
    p.drawImage(0, 0, image_);
}

void TPictureControl::mousePressEvent(QMouseEvent* e) {
    if (box_) owner_.MousePress(*box_, *this, e);
}
void TPictureControl::mouseMoveEvent(QMouseEvent* e) {
    if (box_) owner_.MouseMove(*box_, *this, e);
}
void TPictureControl::mouseReleaseEvent(QMouseEvent* e) {
    if (box_) owner_.MouseRelease(*box_, *this, e);
}
void TPictureControl::mouseDoubleClickEvent(QMouseEvent*) {
    // Only boxes whose TextBoxState is 2 open an editor here, which is the same state EditTextBox
    // demands.
    if (box_ && box_->TextBoxState == 2) owner_.EditTextBox(*box_);
}
void TPictureControl::contextMenuEvent(QContextMenuEvent* e) {
    if (box_) owner_.PictureMenu(*box_, e->globalPos());
}

// ---- text box editor --------------------------------------------------------------------------

TTextBoxEditor::TTextBoxEditor(TBoxControls& owner, TObjBox& box, QWidget* parent)
    : QTextEdit(parent), owner_(owner), box_(&box) {
    setObjectName(QStringLiteral("TextBoxEditor"));
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    document()->setDefaultFont(f);
    setMinimumSize(40, 24);
    // Tracking on the viewport lets moves without a button reach mouseMoveEvent, which switches
    // the cursor over the resize corner.
    viewport()->setMouseTracking(true);
    SetBackground(*this, FromBgr(TextBoxEditColor));
}

// Entering the editor restores the editing colour; RenderTextBox paints the page colours only into
// the picture.
void TTextBoxEditor::focusInEvent(QFocusEvent* e) {
    SetBackground(*this, FromBgr(TextBoxEditColor));
    QTextEdit::focusInEvent(e);
}

void TTextBoxEditor::focusOutEvent(QFocusEvent* e) {
    QTextEdit::focusOutEvent(e);
    // The editor's own menu and dialogs take the focus for a moment only.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
    if (box_ && box_->BoxKind == bkTextBox) {
        TObjBox* box = box_;
        TBoxControls* owner = &owner_;
        // Not from inside the focus change: rendering hides this editor.
        QTimer::singleShot(0, owner, [owner, box, self = QPointer<TTextBoxEditor>(this)] {
            if (self && self->Box() == box && box->BoxKind == bkTextBox && !self->hasFocus())
                owner->RenderTextBox(*box);
        });
    }
}

// The resize grip is the bottom-right 8×8 pixels of the editor. On a 100×50 editor, the viewport
// point that maps to (95, 45) is inside it, and (91, 45) is not.
bool TTextBoxEditor::InCorner(const QPoint& viewportPos) const {
    const QPoint p = viewport()->mapTo(this, viewportPos);
    return p.x() > width() - 8 && p.y() > height() - 8;
}

// Mouse events reach these handlers from the viewport, in its coordinates; the box list works
// in the editor's own.
void TTextBoxEditor::mousePressEvent(QMouseEvent* e) {
    // A left press in the corner goes to the box list as a box press. resizing_ follows whether
    // the list began dragging; otherwise the press falls through to normal text editing.
    if (box_ && e->button() == Qt::LeftButton && InCorner(e->position().toPoint())) {
        owner_.MousePress(*box_, *viewport(), e);
        resizing_ = box_->Dragging;
        if (resizing_) return;
    }
    QTextEdit::mousePressEvent(e);
}

void TTextBoxEditor::mouseMoveEvent(QMouseEvent* e) {
    if (box_ && resizing_) {
        // QMouseEvent positions cannot be changed in place, so a copy is built with the position
        // mapped into editor coordinates.
        QMouseEvent local(e->type(), viewport()->mapTo(this, e->position()), e->globalPosition(),
                          e->button(), e->buttons(), e->modifiers());
        owner_.MouseMove(*box_, *viewport(), &local);
        return;
    }
    // The cursor changes only while no button is held, so a text selection drag keeps the I-beam.
    if (e->buttons() == Qt::NoButton)
        viewport()->setCursor(InCorner(e->position().toPoint()) ? Qt::SizeFDiagCursor
                                                                : Qt::IBeamCursor);
    QTextEdit::mouseMoveEvent(e);
}

void TTextBoxEditor::mouseReleaseEvent(QMouseEvent* e) {
    // Ends the corner drag in the box list and hands the cursor back to text editing; the release
    // never reaches QTextEdit.
    if (box_ && resizing_) {
        resizing_ = false;
        owner_.MouseRelease(*box_, *viewport(), e);
        viewport()->setCursor(Qt::IBeamCursor);
        return;
    }
    QTextEdit::mouseReleaseEvent(e);
}

void TTextBoxEditor::mouseDoubleClickEvent(QMouseEvent* e) {
    QTextEdit::mouseDoubleClickEvent(e);
}

void TTextBoxEditor::contextMenuEvent(QContextMenuEvent* e) {
    if (box_) owner_.TextMenu(*box_, *this, e->globalPos());
}

// ---- slider panel ---------------------------------------------------------------------------

TSliderPanel::TSliderPanel(TBoxControls& owner, TObjBox& box, QWidget* parent)
    : QFrame(parent), owner_(owner), box_(&box) {
    setObjectName(QStringLiteral("SliderPanel"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    SetBackground(*this, Qt::white);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("SliderName"));
    track_ = new QSlider(Qt::Vertical, this);
    track_->setObjectName(QStringLiteral("SliderTrack"));
    track_->setTickPosition(QSlider::TicksBothSides);
    // The first element stands at the top.
    track_->setInvertedAppearance(true);
    track_->setSingleStep(1);
    // The filter catches left releases, which trigger calculation, and Enter or Return, which
    // trigger calculation at once.
    track_->installEventFilter(this);
    track_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Changes are forwarded only outside Show. Filling in the range and value from the box
    // therefore does not count as a user move.
    connect(track_, &QSlider::valueChanged, this, [this](int v) {
        if (!showing_ && box_) owner_.SliderMoved(*box_, v);
    });
    // While dragging, the value shows as a tooltip 20 pixels above the track's top right corner.
    connect(track_, &QSlider::sliderMoved, this, [this](int v) {
        QToolTip::showText(track_->mapToGlobal(QPoint(track_->width(), 0)) + QPoint(0, -20),
                           QString::number(v), track_);
    });
    connect(track_, &QSlider::customContextMenuRequested, this, [this](const QPoint& at) {
        if (box_) owner_.SliderMenu(*box_, track_->mapToGlobal(at));
    });
}

// Lays out and loads the panel from the box. The name is centred at y 8, and the track is centred
// horizontally from y 32, leaving 32 pixels below it and never shorter than 20. On a 100×200 panel
// the track is 136 tall.
void TSliderPanel::Show() {
    if (!box_) return;
    showing_ = true;
    const TCoolTrack& t = box_->Slider.Track;
    name_->setText(QString::fromLatin1(box_->Slider.SliderName.c_str()));
    name_->adjustSize();
    name_->move(std::max(0, (width() - name_->width()) / 2), 8);
    const int w = std::max(track_->sizeHint().width(), 30);
    track_->setGeometry((width() - w) / 2, 32, w, std::max(20, height() - 64));
    // A maximum below the minimum is raised to it, and page step and tick interval are at least 1,
    // so QSlider always gets a usable range.
    track_->setRange(t.Min, std::max(t.Min, t.Max));
    track_->setPageStep(std::max(1, t.PageSize));
    track_->setTickInterval(std::max(1, t.TickFrequency));
    track_->setValue(t.Position);
    showing_ = false;
    update();
}

// Draws the track's selection as a blue bar 4 pixels wide, 6 pixels left of the track. A style
// option is rebuilt upside down to match the inverted track, so values map to the same heights as
// the handle.
void TSliderPanel::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    if (!box_ || !box_->Slider.Track.SelectionActive) return;
    const TCoolTrack& t = box_->Slider.Track;
    QStyleOptionSlider opt;
    opt.initFrom(track_);
    opt.orientation = Qt::Vertical;
    opt.minimum = track_->minimum();
    opt.maximum = track_->maximum();
    opt.upsideDown = true;
    const QRect handle =
        track_->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, track_);
    // Handle positions run over the track height less one handle, and y adds half a handle, so the
    // bar ends line up with handle centres.
    const int span = track_->height() - handle.height();
    auto y = [&](int v) {
        return track_->y() + handle.height() / 2 +
               QStyle::sliderPositionFromValue(opt.minimum, opt.maximum, v, span, false);
    };
    // Selection ends outside the range are clamped, so the bar never leaves the track.
    const int y0 = y(std::clamp(t.SelStart, opt.minimum, opt.maximum));
    const int y1 = y(std::clamp(t.SelEnd, opt.minimum, opt.maximum));
    QPainter p(this);
    p.fillRect(QRect(track_->x() - 6, std::min(y0, y1), 4, std::abs(y1 - y0) + 1), Qt::blue);
}

void TSliderPanel::mousePressEvent(QMouseEvent* e) {
    if (box_) owner_.MousePress(*box_, *this, e);
}
void TSliderPanel::mouseMoveEvent(QMouseEvent* e) {
    if (box_) owner_.MouseMove(*box_, *this, e);
}
void TSliderPanel::mouseReleaseEvent(QMouseEvent* e) {
    if (box_) owner_.MouseRelease(*box_, *this, e);
}
void TSliderPanel::mouseDoubleClickEvent(QMouseEvent*) {
    // Needs the box layer, which owns the reference dialog; without it the double click does
    // nothing.
    if (auto* layer = owner_.Window().BoxLayer(); layer && box_) layer->OpenReferenceDialog(*box_);
}
void TSliderPanel::contextMenuEvent(QContextMenuEvent* e) {
    if (box_) owner_.SliderMenu(*box_, e->globalPos());
}

bool TSliderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == track_ && box_) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // After the track has taken the release itself.
            QTimer::singleShot(0, this, [this] {
                if (box_) owner_.SliderReleased(*box_);
            });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return and Enter are consumed here, so QSlider never sees them; other keys and
            // events pass on.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                owner_.SliderEnter(*box_);
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---- the controls -----------------------------------------------------------------------------

TBoxControls::TBoxControls(TMainWindow& window)
    : QObject(&window), window_(window), boxes_(window.BoxList()), next_(boxes_.Observer) {
    // next_ was already set to the previous observer by the initialiser, before this line takes
    // its place; every notification handler calls next_ on.
    boxes_.Observer = this;
    // AskImageFile and AskTextFile are replaceable choosers, and Insert… methods treat an empty
    // path from either as cancelled.
    AskImageFile = [this] {
        return QFileDialog::getOpenFileName(
            &window_, QStringLiteral("Import Picture :"), QString(),
            QStringLiteral("Picture (*.bmp; *.jpg) (*.BMP *.bmp *.JPG *.jpg);;All (*.*) (*)"));
    };
    AskTextFile = [this] {
        return QFileDialog::getOpenFileName(&window_, QString(), QString(),
                                            QStringLiteral("All (*.*) (*)"));
    };
}

// The controls are children of the page view and go with it; the box list has let go of
// this observer by then.
TBoxControls::~TBoxControls() = default;

// Null when the window has no page view yet. BoxChanged and NewTextBox then create no controls.
QWidget* TBoxControls::Viewport() const {
    return window_.View() ? window_.View()->viewport() : nullptr;
}

// Box Left and Top are offsets from this origin, which is (0, 0) without a box layer.
QPoint TBoxControls::Origin() const {
    TBoxLayer* layer = const_cast<TMainWindow&>(window_).BoxLayer();
    return layer ? layer->GridOrigin() : QPoint();
}

// A slider panel comes first. An editor counts only while the box is in editing state, and
// otherwise the picture control is used. The result can be null.
QWidget* TBoxControls::ControlOf(const TObjBox* box) const {
    if (auto* s = SliderOf(box)) return s;
    if (box && box->BoxKind == bkTextBox)
        if (auto* e = EditorOf(box)) return e;
    return PictureOf(box);
}

TTextBoxEditor* TBoxControls::EditorOf(const TObjBox* box) const {
    auto it = editors_.find(box);
    return it != editors_.end() ? it->second.data() : nullptr;
}

TSliderPanel* TBoxControls::SliderOf(const TObjBox* box) const {
    auto it = sliders_.find(box);
    return it != sliders_.end() ? it->second.data() : nullptr;
}

TPictureControl* TBoxControls::PictureOf(const TObjBox* box) const {
    auto it = pictures_.find(box);
    return it != pictures_.end() ? it->second.data() : nullptr;
}

// ---- the box list's news --------------------------------------------------------------------

void TBoxControls::BoxUndoStep() {
    if (next_) next_->BoxUndoStep();
}

void TBoxControls::BoxContentChanged(TObjBox& box) {
    if (next_) next_->BoxContentChanged(box);
}

// The next observer is told first. Rendered boxes and a missing viewport then leave this box
// without a control of its own.
void TBoxControls::BoxChanged(TObjBox& box) {
    if (next_) next_->BoxChanged(box);
    if (box.IsRendered() || !Viewport()) return;
    Place(box);
}

// Controls are dropped before the next observer hears of the deletion, so no control is left
// pointing at a box that is going.
void TBoxControls::BoxDeleting(TObjBox& box) {
    DropControls(&box);
    if (next_) next_->BoxDeleting(box);
}

// Each raise puts a widget above those raised before it, so the last box in StackOrder ends on
// top. Boxes without a control here fall back to the layer's widget.
void TBoxControls::StackingChanged() {
    if (next_) next_->StackingChanged();
    TBoxLayer* layer = window_.BoxLayer();
    for (TObjBox* box : boxes_.StackOrder()) {
        if (QWidget* w = ControlOf(box))
            w->raise();
        else if (QWidget* r = layer ? static_cast<QWidget*>(layer->WidgetOf(box)) : nullptr)
            r->raise();
    }
}

// Deletion is deferred because a drop can start inside one of the control's own handlers, for
// example the text menu's Delete TextBox. Forget comes first, before the control is hidden.
void TBoxControls::DropControls(const TObjBox* box) {
    auto drop = [box](auto& map) {
        auto it = map.find(box);
        if (it == map.end()) return;
        if (auto* w = it->second.data()) {
            w->Forget();
            w->hide();
            w->deleteLater();
        }
        map.erase(it);
    };
    drop(pictures_);
    drop(editors_);
    drop(sliders_);
}

void TBoxControls::Place(TObjBox& box) {
    // Viewport rectangle of the box, at least 1×1. A box at (10, 5) with the grid origin at (40,
    // 20) lands at (50, 25).
    const QRect r(box.Left + Origin().x(), box.Top + Origin().y(), std::max(1, box.Width),
                  std::max(1, box.Height));
    // A slider's panel is created once; every later change only moves it and reloads it from the
    // box.
    if (box.BoxKind == bkSlider) {
        TSliderPanel* panel = SliderOf(&box);
        if (!panel) {
            panel = new TSliderPanel(*this, box, Viewport());
            sliders_[&box] = panel;
            StackingChanged();
        }
        panel->setGeometry(r);
        panel->Show();
        panel->show();
        return;
    }
    if (IsTextBox(box)) {
        TTextBoxEditor* editor = EditorOf(&box);
        if (!editor) {
            // A text box from a file or a snapshot: its editor, then the picture of its text.
            editor = new TTextBoxEditor(*this, box, Viewport());
            editors_[&box] = editor;
            TRichText text;
            // Stored text that is not RTF is taken as Latin-1 plain text in the default format.
            if (!ReadRtf(box.Rtf, text))
                text = PlainRichText(
                    QString::fromLatin1(box.Rtf.data(), qsizetype(box.Rtf.size())).toStdString(),
                    DefaultTextFormat());
            RichTextToDocument(text, *editor->document());
            editor->document()->setModified(false);
            ApplyTextOptions(*editor, box.TextOptions);
            editor->setGeometry(r);
            // A text box arriving in editing state, from a file or a snapshot, is shown as its
            // rendered picture. rendering_ stops this during RenderTextBox, whose Notify brings
            // the box back here.
            if (box.BoxKind == bkTextBox && !rendering_) {
                box.BoxKind = bkPicture;
                RenderTextBox(box);
                return;
            }
        }
        editor->setGeometry(r);
        // While editing, the picture is hidden behind the shown editor; otherwise the editor hides
        // and the picture is placed below.
        if (box.BoxKind == bkTextBox) {
            if (auto* pic = PictureOf(&box)) pic->hide();
            editor->show();
            return;
        }
        editor->hide();
    }
    // ShowPictureBox always leaves a picture control, so pic is never null here.
    ShowPictureBox(box);
    TPictureControl* pic = PictureOf(&box);
    pic->setGeometry(r);
    pic->show();
    pic->update();
}

void TBoxControls::ShowPictureBox(TObjBox& box) {
    if (PictureOf(&box)) return;
    auto* pic = new TPictureControl(*this, box, Viewport());
    pictures_[&box] = pic;
    // A text box in state 2 starts without an image, because its render supplies one; other boxes
    // decode their stored bytes.
    if (box.TextBoxState != 2) pic->SetImage(DecodePicture(box.Image));
    StackingChanged();
}

// ---- mouse ----------------------------------------------------------------------------------

void TBoxControls::MousePress(TObjBox& box, QWidget& control, QMouseEvent* e) {
    // Events for a box no longer in the list are ignored. The grab keeps move events coming to
    // this control while the box list drags, even off the control.
    if (!boxes_.Contains(&box)) return;
    const QPoint g = e->globalPosition().toPoint();
    if (boxes_.MouseDown(box, e->button() == Qt::LeftButton, {g.x(), g.y()})) control.grabMouse();
}

void TBoxControls::MouseMove(TObjBox& box, QWidget& control, QMouseEvent* e) {
    if (!boxes_.Contains(&box)) return;
    const QPoint g = e->globalPosition().toPoint();
    const QPoint l = e->position().toPoint();
    // Other cursor kinds leave the cursor as it is.
    const TBoxCursor c = boxes_.MouseMove(box, {g.x(), g.y()}, {l.x(), l.y()});
    if (c == TBoxCursor::Move) control.setCursor(Qt::SizeAllCursor);
    if (c == TBoxCursor::SizeDiagonal) control.setCursor(Qt::SizeFDiagCursor);
    if (c == TBoxCursor::Default) control.unsetCursor();
}

void TBoxControls::MouseRelease(TObjBox& box, QWidget& control, QMouseEvent* e) {
    // The grab is released first in every case, even for a removed box or another button; only a
    // left release ends the drag in the box list.
    control.releaseMouse();
    if (!boxes_.Contains(&box) || e->button() != Qt::LeftButton) return;
    control.unsetCursor();
    boxes_.MouseUp(box, true);
}

// ---- menus ----------------------------------------------------------------------------------

void TBoxControls::PictureMenu(TObjBox& box, const QPoint& at) {
    QMenu menu;
    // Items come from the box's menu slots, with hidden ones skipped, separators added for the
    // separator caption, and the slot number stored in the action.
    for (int s = 0; s < MenuSlots; ++s) {
        const auto slot = TMenuSlot(s);
        if (!box.Menu[slot].Visible) continue;
        const std::string_view caption = box.Menu.Caption(slot);
        if (caption == MenuSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromLatin1(caption.data(), qsizetype(caption.size())));
        a->setData(s);
        if (slot == miTransparent || slot == miSendToBack || slot == miBringToFront) {
            a->setCheckable(true);
            a->setChecked(box.Menu[slot].Checked);
        }
    }
    QAction* chosen = menu.exec(at);
    // exec runs its own event loop, so the box is looked up again before the chosen item acts.
    if (!chosen || !boxes_.Contains(&box)) return;
    const auto slot = TMenuSlot(chosen->data().toInt());
    // The box list runs the items it shares with other boxes. Copy Bitmap is left to this control
    // and copies the image as stored, without the transparency key applied.
    if (boxes_.RunCommonItem(box, slot)) return;
    if (slot == miCopyBitmap)
        if (auto* pic = PictureOf(&box)) QGuiApplication::clipboard()->setImage(pic->Image());
}

// Builds a menu of three toggles, Font, clipboard items and Delete. Delete returns at once, since
// the editor is dropped along with the box.
void TBoxControls::TextMenu(TObjBox& box, TTextBoxEditor& editor, const QPoint& at) {
    QMenu menu;
    TTextBoxOptions& o = box.TextOptions;
    auto check = [&](const char* caption, bool on) {
        QAction* a = menu.addAction(QString::fromLatin1(caption));
        a->setCheckable(true);
        a->setChecked(on);
        return a;
    };
    QAction* wrap = check("Wrap Word", o.WordWrap);
    QAction* lock = check("Lock Text", o.ReadOnly);
    QAction* bars = check("Scroll Bars", o.ScrollBars == 3);
    QAction* font = menu.addAction(QStringLiteral("Font"));
    menu.addSeparator();
    QAction* cut = menu.addAction(QStringLiteral("Cut"));
    QAction* copy = menu.addAction(QStringLiteral("Copy"));
    QAction* paste = menu.addAction(QStringLiteral("Paste"));
    menu.addSeparator();
    QAction* del = menu.addAction(QStringLiteral("Delete TextBox"));
    QAction* chosen = menu.exec(at);
    if (!chosen || !boxes_.Contains(&box)) return;
    if (chosen == del) {
        boxes_.DeleteBox(box);
        return;
    }
    if (chosen == cut) editor.cut();
    if (chosen == copy) editor.copy();
    if (chosen == paste) editor.paste();
    if (chosen == font) {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, editor.currentCharFormat().font(), &window_);
        if (ok) {
            QTextCharFormat cf;
            cf.setFont(f);
            editor.mergeCurrentCharFormat(cf);
        }
    }
    // Each toggle flips one option, applies it to the editor and records an undo step.
    if (chosen == wrap || chosen == lock || chosen == bars) {
        if (chosen == wrap) o.WordWrap = !o.WordWrap;
        if (chosen == lock) o.ReadOnly = !o.ReadOnly;
        if (chosen == bars) o.ScrollBars = o.ScrollBars == 3 ? 0 : 3;
        ApplyTextOptions(editor, o);
        boxes_.UndoStep();
    }
    // Focus goes back to the editor so typing continues; the menu's popup focus change did not
    // render the box.
    editor.setFocus();
}

void TBoxControls::SliderMenu(TObjBox& box, const QPoint& at) {
    QMenu menu;
    QAction* ref = menu.addAction(QStringLiteral("Reference"));
    QAction* name = menu.addAction(QString::fromLatin1(SliderItemCaptions[0].data()));
    menu.addSeparator();
    QAction* start = menu.addAction(QString::fromLatin1(SliderItemCaptions[2].data()));
    QAction* end = menu.addAction(QString::fromLatin1(SliderItemCaptions[3].data()));
    menu.addSeparator();
    QAction* del = menu.addAction(QStringLiteral("Delete"));
    QAction* chosen = menu.exec(at);
    if (!chosen || !boxes_.Contains(&box)) return;
    if (chosen == ref) {
        if (TBoxLayer* layer = window_.BoxLayer()) layer->OpenReferenceDialog(box);
    } else if (chosen == name) {
        ChangeSliderName(box);
    } else if (chosen == start) {
        SelectStart(boxes_, box);
    } else if (chosen == end) {
        SelectEnd(boxes_, box);
    } else if (chosen == del) {
        // Slider deletion goes through the session rather than the box list.
        window_.Session().DeleteSlider(box);
    }
}

void TBoxControls::ChangeSliderName(TObjBox& box) {
    QString name = QString::fromLatin1(box.Slider.SliderName.c_str());
    // Only a result of 1 from the input request goes on. The box is looked up again after the
    // dialog, and the name is trimmed and stored as Latin-1.
    if (RequestInput(window_.RequestDialog(), QString::fromLatin1(SliderNamePrompt), name) != 1)
        return;
    if (!boxes_.Contains(&box)) return;
    if (!quorbel::ChangeSliderName(boxes_, box, name.trimmed().toLatin1().toStdString()))
        RequestDisplay(window_.RequestDialog(), QString::fromLatin1(SliderNameErrorText));
}

// ---- sliders ----------------------------------------------------------------------------------

void TBoxControls::SliderMoved(TObjBox& box, int position) {
    // Drags and key steps only move the track; calculation waits for a left release or Enter.
    if (boxes_.Contains(&box)) TrackMoved(box, position);
}

void TBoxControls::SliderReleased(TObjBox& box) {
    // Recalculates only when TrackReleased reports true, and repaints the panel so the selection
    // bar follows.
    if (!boxes_.Contains(&box) || !TrackReleased(box)) return;
    if (auto* panel = SliderOf(&box)) panel->update();
    window_.Session().SliderCalculate();
}

void TBoxControls::SliderEnter(TObjBox& box) {
    if (!boxes_.Contains(&box)) return;
    // Enter always recalculates, clearing the track's Changed flag first.
    box.Slider.Track.Changed = false;
    window_.Session().SliderCalculate();
}

TObjBox* TBoxControls::InsertSlider() {
    TObjBox* box = quorbel::InsertSlider(boxes_);
    return box;
}

// ---- text boxes -------------------------------------------------------------------------------

TObjBox* TBoxControls::NewTextBox(const TRichText& text, bool edit) {
    // The editor is registered before Notify, so Place finds it and does not take the file-load
    // path that renders a new editor away. A new box is then edited with all text selected, or
    // rendered at once, and recorded as one undo step.
    if (!Viewport()) return nullptr;
    TObjBox& box = CreateTextBox(boxes_, WriteRtf(text));
    auto* editor = new TTextBoxEditor(*this, box, Viewport());
    editors_[&box] = editor;
    RichTextToDocument(text, *editor->document());
    editor->document()->setModified(false);
    ApplyTextOptions(*editor, box.TextOptions);
    boxes_.Notify(box);
    StackingChanged();
    if (edit) {
        editor->setFocus();
        editor->selectAll();
    } else {
        RenderTextBox(box);
    }
    boxes_.UndoStep();
    return &box;
}

TObjBox* TBoxControls::InsertTextBox() {
    // A locked page refuses a new text box, and the method returns null.
    if (boxes_.Document().CheckPageLock()) return nullptr;
    return NewTextBox(PlainRichText(NewTextBoxText, DefaultTextFormat()), true);
}

void TBoxControls::TextEdited(TObjBox& box) {
    TTextBoxEditor* editor = EditorOf(&box);
    // Text that was not changed adds no undo step; changed text is written back as RTF and the
    // modified flag reset.
    if (!editor || !editor->document()->isModified()) return;
    box.Rtf = WriteRtf(DocumentToRichText(*editor->document()));
    editor->document()->setModified(false);
    boxes_.UndoStep();
}

bool TBoxControls::RenderTextBox(TObjBox& box, bool white) {
    TTextBoxEditor* editor = EditorOf(&box);
    if (!editor || !boxes_.Contains(&box)) return false;
    // rendering_ keeps Place from rendering again when Notify reaches it. DropBlocked is raised
    // until the picture replaces the editor.
    rendering_ = true;
    box.DropBlocked = true;
    // The stored RTF is brought up to date before the picture is made from the same document.
    TextEdited(box);
    const int w = std::max(1, box.Width), h = std::max(1, box.Height);
    const bool shown = boxes_.Document().ShowTextBoxes && !white;
    QImage image(w, h, QImage::Format_RGB32);
    // white gives an export image: a white background and no frame. Otherwise the page's text box
    // colour is used, with a green frame while ShowTextBoxes is on.
    image.fill(white ? QColor(Qt::white) : FromBgr(TextBoxBackground(boxes_.Document())));
    {
        QPainter p(&image);
        std::unique_ptr<QTextDocument> doc(editor->document()->clone());
        // The clone is laid out at the box width when word wrap is on; a text width of -1 lays it
        // out without wrapping.
        doc->setTextWidth(box.TextOptions.WordWrap ? w : -1);
        doc->drawContents(&p, QRectF(0, 0, w, h));
        if (shown) {
            p.setPen(QColor(0, 128, 0));
            p.drawRect(0, 0, w - 1, h - 1);
        }
    }
    box.BoxKind = bkPicture;
    ShowPictureBox(box);
    PictureOf(&box)->SetImage(image);
    box.DropBlocked = false;
    rendering_ = false;
    boxes_.Notify(box);
    return true;
}

void TBoxControls::EditTextBox(TObjBox& box) {
    // Refused on a locked page and for boxes not in state 2. Switching the kind back lets Notify's
    // placing show the editor.
    if (boxes_.Document().PageLocked || box.TextBoxState != 2) return;
    TTextBoxEditor* editor = EditorOf(&box);
    if (!editor) return;
    box.BoxKind = bkTextBox;
    boxes_.Notify(box);
    editor->raise();
    editor->setFocus();
}

// The first edited text box is rendered on white, stored as a bitmap and set to state 0. Its
// editor is dropped, so the box stays a plain picture that cannot be edited again.
void TBoxControls::TextBoxToImage() {
    TObjBox* box = FirstEditedTextBox(boxes_);
    if (!box || !RenderTextBox(*box, true)) return;
    box->TextBoxState = 0;
    box->Image = EncodePicture(PictureOf(box)->Image(), TPictureFormat::Bitmap);
    auto it = editors_.find(box);
    if (it != editors_.end()) {
        if (auto* e = it->second.data()) {
            e->Forget();
            e->hide();
            e->deleteLater();
        }
        editors_.erase(it);
    }
    boxes_.Notify(*box);
    boxes_.UndoStep();
}

void TBoxControls::ToggleShowTextBox() {
    TEditText& page = boxes_.Document();
    page.ShowTextBoxes = !page.ShowTextBoxes;
    page.Modified = true;
    if (QAction* a = window_.Action(TCommandId::InsertShowTextBox)) {
        a->setCheckable(true);
        a->setChecked(page.ShowTextBoxes);
    }
    // Boxes shown as pictures are rendered again to add or remove the frame; a box open in its
    // editor is left alone.
    for (const auto& b : boxes_.Boxes())
        if (b->TextBoxState == 2 && b->BoxKind == bkPicture) RenderTextBox(*b);
}

bool TBoxControls::LoadTextFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // At most RtfMaxBytes are read, and anything beyond is cut off before parsing.
    const QByteArray bytes = file.read(qint64(RtfMaxBytes));
    TRichText text;
    const std::string raw(bytes.constData(), size_t(bytes.size()));
    if (!ReadRtf(raw, text)) {
        // Plain text: UTF-8 when it reads as such, else Windows-1252.
        std::u32string decoded;
        int bad = 0;
        // When DecodeUtf8 fails, the bytes are converted with ClipboardTextToUtf8.
        const std::string utf8 = DecodeUtf8(raw, decoded, bad) ? raw : ClipboardTextToUtf8(raw);
        text = PlainRichText(utf8, DefaultTextFormat());
    }
    return NewTextBox(text, false) != nullptr;
}

void TBoxControls::InsertTextFile() {
    if (boxes_.Document().CheckPageLock()) return;
    const QString path = AskTextFile ? AskTextFile() : QString();
    if (!path.isEmpty()) LoadTextFile(path);
}

// ---- pictures ---------------------------------------------------------------------------------

bool TBoxControls::LoadImageFile(const QString& path) {
    const std::string name = path.toStdString();
    const TImageLoader loader = ImageLoaderFor(name);
    // Ignored file names return false silently. Refused names skip reading but still report the
    // load error, as do unreadable, oversized and undecodable files.
    if (loader == TImageLoader::Ignored) return false;
    TPicture picture;
    picture.Format = loader == TImageLoader::Jpeg ? TPictureFormat::Jpeg : TPictureFormat::Bitmap;
    QImage image;
    if (loader != TImageLoader::Refused) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.size() <= MaxPictureFileBytes) {
            const QByteArray bytes = file.readAll();
            picture.Bytes.assign(bytes.begin(), bytes.end());
            image = DecodePicture(picture);
        }
    }
    if (image.isNull()) {
        boxes_.Document().Feedback().Message(ImageLoadError);
        return false;
    }
    // The new box takes the image's pixel size and keeps the file's own bytes.
    TObjBox& box = CreatePictureBox(boxes_, std::move(picture), image.width(), image.height());
    boxes_.Notify(box);
    boxes_.UndoStep();
    return true;
}

void TBoxControls::InsertImageFile() {
    if (boxes_.Document().CheckPageLock()) return;
    const QString path = AskImageFile ? AskImageFile() : QString();
    if (!path.isEmpty()) LoadImageFile(path);
}

void TBoxControls::PasteToBox() {
    if (boxes_.Document().CheckPageLock()) return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const bool hasImage = mime && mime->hasImage();
    const std::string text = mime && mime->hasText() ? mime->text().toStdString() : std::string();
    std::string own = ClipboardTextToUtf8(window_.ClipBoard().LastText);
    // PasteToBoxKind picks from the clipboard's image, its text, and the text this program last
    // copied, converted to UTF-8.
    switch (PasteToBoxKind(hasImage, text, own)) {
    case TPasteToBox::Picture: {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        // A clipboard that claims an image but gives a null one falls through to the beep.
        if (image.isNull()) break;
        TObjBox& box = CreatePictureBox(boxes_, EncodePicture(image, TPictureFormat::Bitmap),
                                        image.width(), image.height());
        boxes_.Notify(box);
        boxes_.UndoStep();
        return;
    }
    case TPasteToBox::Text:
        // NewTextBox fails only without a viewport, and then the paste beeps.
        if (NewTextBox(PlainRichText(text, DefaultTextFormat()), false)) return;
        break;
    case TPasteToBox::Nothing:
        break;
    }
    // Every path that creates no box beeps and still records an undo step.
    boxes_.Document().Feedback().Beep();
    boxes_.UndoStep();
}

} // namespace quorbel
