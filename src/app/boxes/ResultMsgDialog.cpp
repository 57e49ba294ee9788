/*
 * The reference dialog of a box. Each reference is shown as a TReferencePicture until a click on
 * it starts typing, which swaps in a line edit at the same place. Paste takes the page's current
 * selection. All state and checks belong to msg_. This window converts typed text to cell bytes
 * with CellBytesOf and closes only when msg_.Ok accepts. The fields depend on the box: result
 * boxes get a format edit, and chart boxes get a second reference row with its own Paste button.
 */
#include "app/boxes/ResultMsgDialog.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "app/boxes/BoxPainter.h"
#include "app/dialogs/FrameDialog.h"
#include "worksheet/CharMap.h"

namespace quorbel {

namespace {

// Pictures and edits share this size, so each edit exactly covers the picture it replaces.
constexpr int PictureWidth = 254, PictureHeight = 24;

// Each byte becomes one character with the same code.
QString Latin1(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QLineEdit* NewEdit(QWidget* parent, int left, int top) {
    auto* edit = new QLineEdit(parent);
    QFont f = edit->font();
    f.setPointSize(10);
    edit->setFont(f);
    edit->setGeometry(left, top, PictureWidth, PictureHeight);
    return edit;
}

} // namespace

std::string CellBytesOf(const QString& text) {
    std::string out;
    for (char32_t u : text.toUcs4()) {
        uint8_t ch = 0;
        // Each code point gives exactly one byte; any code point without a cell becomes '?'.
        out += UnicodeToFontCell(u, false, ch) ? char(ch) : '?';
    }
    return out;
}

TReferencePicture::TReferencePicture(const TReference& reference, QWidget* parent)
    : QWidget(parent), reference_(reference) {
    resize(PictureWidth, PictureHeight);
    setCursor(Qt::IBeamCursor);
}

void TReferencePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(ColorFromBgr(ColorLightGrey));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    // Characters are laid out left to right, and each one advances x by its own width plus a
    // 1-pixel gap.
    int x = 2;
    for (int i = 0; i < ReferenceLength(reference_); ++i) {
        const TXChar& c = reference_[size_t(i)];
        // Plain characters use 10-point Courier New at top 4. Symbol-font characters switch to
        // 11-point Symbol at top 2, and superscripts to 8 points at top 9.
        TObjFont font{"Courier New", 0, 10, 0, ColorBlack};
        int y = 4;
        if (c.Has(XF::SymbolFont)) {
            font = {"SYMBOL", SymbolCharset, 11, 0, ColorBlack};
            y = 2;
        } else if (c.Has(XF::Superscript)) {
            font.Size = 8;
            y = 9;
        }
        const QFont qf = QtFontOf(font);
        const char32_t u = CellToUnicode(c.Ch, c.Has(XF::SymbolFont));
        // A cell that maps to 0 draws nothing and advances x by the 1-pixel gap only.
        const QString s = u != 0 ? QString::fromUcs4(&u, 1) : QString();
        const QFontMetrics fm(qf);
        p.setFont(qf);
        p.drawText(QPoint(x, y + fm.ascent()), s);
        x += fm.horizontalAdvance(s) + 1;
    }
}

void TReferencePicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
}

TResultMsgDialog::TResultMsgDialog(QWidget* mainWindow, TBoxList& list, TObjBox& box,
                                   TSelectionSource selection)
    : TMsgFrame(mainWindow, Latin1(ReferenceDialogCaption(box)), 320, 240, &box), msg_(list, box),
      selection_(std::move(selection)) {
    setObjectName(QStringLiteral("ResultMsg"));
    AddFrame(12, 12, 290, 150);
    ok_ = AddButton(QStringLiteral("OK"), 205, 170);
    ok_->setObjectName(QStringLiteral("OkButton"));
    paste_ = AddButton(QStringLiteral("Paste"), 205, 24, 75, 22);
    paste_->setObjectName(QStringLiteral("PasteButton"));

    const bool chart = box.IsRendered() && box.IsChart;
    // Sliders and rendered plot boxes move the reference label and row down 24 pixels, so the
    // label sits at 58 instead of 34.
    const bool shifted = box.BoxKind == bkSlider || (box.IsRendered() && box.IsPlot);
    const int dy = shifted ? 24 : 0;
    AddLabel(chart ? QStringLiteral("Chart box reference") : QStringLiteral("Reference variable"),
             30, 34 + dy, 10);
    picture_ = new TReferencePicture(box.Reference, this);
    picture_->setObjectName(QStringLiteral("ReferencePicture"));
    picture_->move(30, 50 + dy);
    // The edit sits at the same point as the picture, and ShowFields shows only one of the two.
    edit_ = NewEdit(this, 30, 50 + dy);
    edit_->setObjectName(QStringLiteral("ReferenceEdit"));

    if (box.IsResultBox()) {
        AddLabel(QStringLiteral("Format"), 30, 96, 10);
        format_ = NewEdit(this, 30, 112);
        format_->setObjectName(QStringLiteral("FormatEdit"));
        // The stored format bytes are shown through BoxText with a default font.
        format_->setText(BoxText(box.Format, {}));
    } else if (chart) {
        AddLabel(QStringLiteral("Optional X-Axis reference"), 30, 96, 10);
        xPicture_ = new TReferencePicture(box.ChartSettings.Axis.XAxisReference, this);
        xPicture_->setObjectName(QStringLiteral("XAxisPicture"));
        xPicture_->move(30, 112);
        xEdit_ = NewEdit(this, 30, 112);
        xEdit_->setObjectName(QStringLiteral("XAxisEdit"));
        xPaste_ = AddButton(QStringLiteral("Paste"), 205, 86, 75, 22);
        xPaste_->setObjectName(QStringLiteral("XAxisPasteButton"));
        connect(xPaste_, &QPushButton::clicked, this, [this] { Paste(TReferenceField::XAxis); });
        connect(xPicture_, &TReferencePicture::clicked, this,
                [this] { StartTyping(TReferenceField::XAxis); });
    }
    connect(paste_, &QPushButton::clicked, this, [this] { Paste(TReferenceField::Reference); });
    connect(picture_, &TReferencePicture::clicked, this,
            [this] { StartTyping(TReferenceField::Reference); });
    connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
    ShowFields();
}

void TResultMsgDialog::ShowFields() {
    // The typed flags in msg_ decide, for each row, whether the picture or the edit is visible.
    picture_->setVisible(!msg_.ReferenceTyped);
    edit_->setVisible(msg_.ReferenceTyped);
    picture_->update();
    if (xPicture_ != nullptr) {
        xPicture_->setVisible(!msg_.XAxisTyped);
        xEdit_->setVisible(msg_.XAxisTyped);
        xPicture_->update();
    }
}

void TResultMsgDialog::StartTyping(TReferenceField field) {
    // An X-axis request on a dialog without an X-axis row is ignored, and Paste returns false for
    // it.
    if (field == TReferenceField::XAxis && xPicture_ == nullptr) return;
    msg_.StartTyping(field);
    QLineEdit* edit = field == TReferenceField::Reference ? edit_ : xEdit_;
    edit->clear();
    ShowFields();
    edit->setFocus();
}

bool TResultMsgDialog::Paste(TReferenceField field) {
    if (field == TReferenceField::XAxis && xPicture_ == nullptr) return false;
    // With no selection source, or with nothing selected, msg_.Paste receives a null selection.
    const std::optional<TRect> selection = selection_ ? selection_() : std::nullopt;
    const bool taken = msg_.Paste(field, selection ? &*selection : nullptr);
    ShowFields();
    return taken;
}

bool TResultMsgDialog::Ok() {
    // Every edit is read even while its picture is showing. Fields the dialog lacks are passed as
    // empty strings.
    const std::string reference = CellBytesOf(edit_->text());
    const std::string format = format_ != nullptr ? CellBytesOf(format_->text()) : std::string();
    const std::string xAxis = xEdit_ != nullptr ? CellBytesOf(xEdit_->text()) : std::string();
    // If msg_ rejects the input, the window stays open and the call returns false.
    if (!msg_.Ok(reference, format, xAxis)) return false;
    close();
    return true;
}

} // namespace quorbel
