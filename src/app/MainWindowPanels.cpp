// The main window's panels, menus and modes: what the user clicks and what it changes.

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/PanelButton.h"
#include "app/boxes/BoxLayer.h"
#include "app/boxes/MessageBoxes.h"
#include "app/dialogs/FrameDialog.h"
#include "app/pages/PageListControl.h"
#include "values/ValueState.h"
#include "window/DialogFrame.h"
#include "window/Modes.h"
#include "worksheet/State.h"

namespace quorbel {

namespace {

// Fixed sizes in pixels: the top panel's height, the right panel's width and the status bar's
// height. BuildPanels keeps each of them fixed, so only the page list grows with the window.
constexpr int PanelTopHeight = 64;
constexpr int PanelRightWidth = 140;
constexpr int PanelStatusHeight = 26;

// Takes the view's explicit size, so the text need not end in a null character. The bytes are read
// as UTF-8.
QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Auto-fill is needed, or the widget never paints its palette's Window colour. The colour arrives
// in BGR order and ColorFromBgr turns it into a QColor.
void PaintWith(QWidget* w, uint32_t bgr) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ColorFromBgr(bgr));
    w->setPalette(pal);
}

// ---- glyphs of the tool buttons ----------------------------------------------------------

enum class TGlyph {
    Grid,
    Locked,
    Unlocked,
    UnlockCell,
    Open,
    Save,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Delete
};

// A curved arrow for undo (to the left) and redo (to the right).
void TurnArrow(QPainter& p, const QColor& ink, bool left) {
    // save and restore keep the mirroring below from reaching the rest of the glyph's painting.
    p.save();
    // Redo is the undo drawing mirrored about the middle of the 24-pixel glyph: x becomes 24 - x.
    // For example, the arrowhead's tip at x 3 lands at x 21.
    if (!left) {
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(7, 10);
    arc.cubicTo(12, 5, 20, 7, 19, 14);
    arc.cubicTo(18, 18, 14, 19, 11, 19);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The arrowhead sits at the start of the arc (7, 10) and points away from it.
    p.drawPolygon(QPolygonF({QPointF(3, 10), QPointF(10, 5), QPointF(10, 14)}));
    p.restore();
}

void Sheet(QPainter& p, const QColor& ink, const QRectF& r) {
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    for (double y = r.top() + 3; y < r.bottom() - 1; y += 3)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// Each call paints a new 24×24 transparent pixmap. The half-pixel coordinates put the 1-pixel pens
// on pixel centres, so the antialiased lines stay sharp.
QIcon Glyph(TGlyph g) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x33, 0x44, 0x66);
    switch (g) {
    // A 17×15 frame cut into three columns and three rows by the lines at 9.5 and 14.5.
    case TGlyph::Grid:
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 4.5, 17, 15));
        for (double x : {9.5, 14.5})
            p.drawLine(QPointF(x, 4.5), QPointF(x, 19.5));
        for (double y : {9.5, 14.5})
            p.drawLine(QPointF(3.5, y), QPointF(20.5, y));
        break;
    case TGlyph::Locked:
    // Locked and Unlocked share one drawing. When unlocked the shackle is lifted by 4 and its
    // right leg ends at y 4, above the body. When locked the right leg runs down to y 12 and meets
    // the body's top edge at 11.5. The body is pale green when unlocked and amber when locked.
    case TGlyph::Unlocked: {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        QPainterPath shackle;
        const double lift = g == TGlyph::Unlocked ? 4 : 0;
        shackle.moveTo(8, 12 - lift);
        shackle.lineTo(8, 8 - lift);
        shackle.arcTo(QRectF(8, 3 - lift, 8, 9), 180, -180);
        shackle.lineTo(16, g == TGlyph::Unlocked ? 8 - lift : 12);
        p.drawPath(shackle);
        p.setPen(QPen(ink, 1));
        p.setBrush(g == TGlyph::Unlocked ? QColor(0xD8, 0xE8, 0xC8) : QColor(0xF0, 0xC8, 0x70));
        p.drawRoundedRect(QRectF(5.5, 11.5, 13, 9), 1.5, 1.5);
        break;
    }
    // The darker back of the folder with its tab, then a lighter front flap over it that leans to
    // the right.
    case TGlyph::Open:
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0xF0, 0xC8, 0x70));
        p.drawPolygon(QPolygonF({QPointF(3.5, 6.5), QPointF(9.5, 6.5), QPointF(11.5, 8.5),
                                 QPointF(19.5, 8.5), QPointF(19.5, 19.5), QPointF(3.5, 19.5)}));
        p.setBrush(QColor(0xF8, 0xDC, 0x98));
        p.drawPolygon(QPolygonF(
            {QPointF(6.5, 11.5), QPointF(22.5, 11.5), QPointF(19.5, 19.5), QPointF(3.5, 19.5)}));
        break;
    case TGlyph::Save:
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0x50, 0x70, 0xB0));
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 3.5, 11, 7));
        p.setBrush(QColor(0xD8, 0xDC, 0xE4));
        p.drawRect(QRectF(7.5, 14.5, 9, 6));
        break;
    // One drawing serves both: TurnArrow mirrors it for redo.
    case TGlyph::Undo:
    case TGlyph::Redo:
        TurnArrow(p, ink, g == TGlyph::Undo);
        break;
    case TGlyph::Cut:
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(8, 3), QPointF(15, 15));
        p.drawLine(QPointF(16, 3), QPointF(9, 15));
        p.drawEllipse(QPointF(7, 18), 3, 3);
        p.drawEllipse(QPointF(17, 18), 3, 3);
        break;
    case TGlyph::Copy:
        Sheet(p, ink, QRectF(3.5, 3.5, 11, 13));
        Sheet(p, ink, QRectF(9.5, 7.5, 11, 13));
        break;
    case TGlyph::Paste:
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0xC8, 0xA0, 0x70));
        p.drawRoundedRect(QRectF(4.5, 4.5, 13, 16), 1.5, 1.5);
        p.setBrush(QColor(0xA0, 0xA8, 0xB8));
        p.drawRect(QRectF(8.5, 2.5, 5, 4));
        Sheet(p, ink, QRectF(10.5, 9.5, 10, 12));
        break;
    case TGlyph::Delete:
        p.setPen(QPen(QColor(0xC0, 0x30, 0x30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    // A dashed, pale yellow cell with a solid line inside it near the bottom.
    case TGlyph::UnlockCell:
        p.setPen(QPen(ink, 1, Qt::DashLine));
        p.setBrush(QColor(0xFF, 0xFF, 0xE0));
        p.drawRect(QRectF(4.5, 6.5, 15, 11));
        p.setPen(QPen(ink, 1));
        p.drawLine(QPointF(8, 14.5), QPointF(16, 14.5));
        break;
    }
    return QIcon(pm);
}

// The buttons shown as a glyph alone.
std::optional<TGlyph> SmallGlyph(TCommandId id) {
    // Only the file and edit commands get a glyph here. For the others the result is empty and
    // BuildMenus leaves the button's style to ToolButton. A glyph found here also makes BuildMenus
    // show the button as its icon alone.
    switch (id) {
    case TCommandId::FileOpen:
        return TGlyph::Open;
    case TCommandId::FileSave:
        return TGlyph::Save;
    case TCommandId::EditUndo:
        return TGlyph::Undo;
    case TCommandId::EditRedo:
        return TGlyph::Redo;
    case TCommandId::EditCut:
        return TGlyph::Cut;
    case TCommandId::EditCopy:
        return TGlyph::Copy;
    case TCommandId::EditPaste:
        return TGlyph::Paste;
    case TCommandId::EditDelete:
        return TGlyph::Delete;
    default:
        return std::nullopt;
    }
}

// A button without an icon shows its text alone; otherwise the text goes under the icon. NoFocus
// keeps the keyboard focus where it was when the button is clicked.
QToolButton* ToolButton(QAction* action, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly
                                                  : Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(24, 24));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Editable boxes for numbers. NoInsert keeps typed values out of the drop-down list. ClickFocus
// lets the box take focus only from a click.
QComboBox* NumberBox(const QString& name, const QString& hint, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A typed number is taken as typed: "16" must not become the list's "168".
    box->setCompleter(nullptr);
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

// Digits with blanks around them, at most digits long; the list's own padded entries pass.
void LimitDigits(QComboBox* box, int digits) {
    // With digits 3, " 12 " and an empty text pass, but "1234" and "1a" do not. Each call makes a
    // new validator, parented to the box, and the line edit uses the newest one.
    auto* v = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,%1}\\s*").arg(digits)), box);
    box->lineEdit()->setValidator(v);
}

QKeySequence::StandardKey QtStandardKey(TStandardKey key) {
    // TStandardKey::None and any value not listed give QKeySequence::UnknownKey. AddStandardKeys
    // returns before it would ask for None.
    switch (key) {
    case TStandardKey::Open:
        return QKeySequence::Open;
    case TStandardKey::Save:
        return QKeySequence::Save;
    case TStandardKey::Undo:
        return QKeySequence::Undo;
    case TStandardKey::Redo:
        return QKeySequence::Redo;
    case TStandardKey::New:
        return QKeySequence::New;
    case TStandardKey::Quit:
        return QKeySequence::Quit;
    case TStandardKey::Print:
        return QKeySequence::Print;
    case TStandardKey::None:
        break;
    }
    return QKeySequence::UnknownKey;
}

// The desktop's keys come first, so that the menu shows them; the command's own shortcut
// keeps working behind them.
void AddStandardKeys(QAction* action, TCommandId id) {
    const TStandardKeys standard = StandardKeysOf(id);
    if (standard.Key == TStandardKey::None) return;
    // The order is the platform's bindings for the standard key, then the usual keys from the
    // table split at "; ", then the action's existing shortcuts.
    QList<QKeySequence> keys = QKeySequence::keyBindings(QtStandardKey(standard.Key));
    for (const QString& usual : Text(standard.Usual).split(QStringLiteral("; ")))
        keys.append(QKeySequence(usual, QKeySequence::PortableText));
    keys.append(action->shortcuts());
    // Duplicates and empty sequences are dropped, and each key keeps its first place. For example,
    // Usual "Ctrl+Z" next to a platform Ctrl+Z leaves Ctrl+Z once, at the front. An empty Usual
    // splits into one empty text, whose sequence is empty and is skipped.
    QList<QKeySequence> unique;
    for (const QKeySequence& k : keys)
        if (!k.isEmpty() && !unique.contains(k)) unique.append(k);
    action->setShortcuts(unique);
}

} // namespace

// ---- building ------------------------------------------------------------------------------

void TMainWindow::BuildPanels() {
    // Three rows with no margins or spacing: the top panel, then the middle row of the page list
    // beside the right panel, then the status bar.
    auto* client = new QWidget(this);
    auto* rows = new QVBoxLayout(client);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    panelTop_ = new QWidget(client);
    panelTop_->setObjectName(QStringLiteral("PanelTop"));
    panelTop_->setFixedHeight(PanelTopHeight);
    PaintWith(panelTop_, PanelColor::Section);
    rows->addWidget(panelTop_);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    // page_ must already point at the session's page, since the view is built on it.
    view_ = new TPageView(*page_, client);
    view_->setObjectName(QStringLiteral("grid"));
    // Without program pages the list shows the grid alone.
    pageList_ = new TPageListControl(session_->Pages(), view_, client);
    pageList_->setObjectName(QStringLiteral("PageList"));
    // Stretch 1 gives all spare width to the page list; the right panel keeps its fixed width.
    middle->addWidget(pageList_, 1);
    panelRight_ = new QWidget(client);
    panelRight_->setObjectName(QStringLiteral("PanelRightBase"));
    panelRight_->setFixedWidth(PanelRightWidth);
    PaintWith(panelRight_, PanelColor::Section);
    middle->addWidget(panelRight_);
    // The middle row takes all spare height, so the top panel and the status bar keep their fixed
    // heights.
    rows->addLayout(middle, 1);

    auto* panelStatus = new QWidget(client);
    panelStatus->setObjectName(QStringLiteral("PanelStatus"));
    panelStatus->setFixedHeight(PanelStatusHeight);
    PaintWith(panelStatus, PanelColor::Section);
    rows->addWidget(panelStatus);
    setCentralWidget(client);

    // The top panel: the tool buttons are added with the menus; the boxes and modes follow.
    auto* top = new QHBoxLayout(panelTop_);
    top->setContentsMargins(3, 2, 3, 2);
    top->setSpacing(2);
    // The stretch starts out as the only item. The groups below are inserted at indexes 0 to 3 in
    // front of it, so they sit to the left and the stretch takes the rest. BuildMenus later puts
    // the tool bar at index 0, ahead of the first separator.
    top->addStretch(1);

    auto* sizeGroup = new QVBoxLayout;
    sizeGroup->setSpacing(1);
    comboFontSize_ =
        NumberBox(QStringLiteral("ComboFontSize"), QStringLiteral("Font size"), panelTop_);
    for (int size : FontSizeItems())
        comboFontSize_->addItem(Text(FontSizeText(size)));
    comboFontSize_->setMaxVisibleItems(12);
    // Three digits are enough for the largest size, 512.
    LimitDigits(comboFontSize_, 3);
    comboFontSize_->setFixedWidth(64);
    connect(comboFontSize_->lineEdit(), &QLineEdit::editingFinished, this,
            &TMainWindow::ComboFontSizeExit);
    // Text typed and finished goes through editingFinished; a pick from the list goes through
    // activated. Both end in ComboFontSizeExit.
    connect(comboFontSize_, &QComboBox::activated, this, [this] { ComboFontSizeExit(); });
    auto* sizeCaption = new QLabel(QStringLiteral("Font size"), panelTop_);
    sizeCaption->setAlignment(Qt::AlignHCenter);
    sizeGroup->addStretch(1);
    sizeGroup->addWidget(comboFontSize_);
    sizeGroup->addWidget(sizeCaption);
    sizeGroup->addStretch(1);
    top->insertWidget(0, Separator(panelTop_));
    top->insertLayout(1, sizeGroup);
    top->insertWidget(2, Separator(panelTop_));

    auto* scriptGroup = new QVBoxLayout;
    scriptGroup->setSpacing(1);
    auto* scriptPanels = new QHBoxLayout;
    scriptPanels->setSpacing(4);
    // The superscript and subscript panels. UpdateModePanels lights them from the page's
    // ScriptMode, 2 for superscript and 1 for subscript.
    panelSuper_ = new TPanelButton(QStringLiteral("x\u00B2"), panelTop_);
    panelSuper_->setObjectName(QStringLiteral("PanelSuperscript"));
    panelSuper_->setToolTip(QStringLiteral("Superscript"));
    panelSub_ = new TPanelButton(QStringLiteral("x\u2082"), panelTop_);
    panelSub_->setObjectName(QStringLiteral("PanelSubscript"));
    panelSub_->setToolTip(QStringLiteral("Subscript"));
    for (TPanelButton* b : {panelSuper_, panelSub_}) {
        b->setFixedSize(32, 26);
        scriptPanels->addWidget(b);
    }
    connect(panelSuper_, &TPanelButton::clicked, this, [this] { ScriptPanelClick(true); });
    connect(panelSub_, &TPanelButton::clicked, this, [this] { ScriptPanelClick(false); });

    // Below the script panels, the typing font ("A" ANSI, "W" Symbol) and ESC words: the
    // typing modes in one group keep the bar short enough for the smallest window.
    auto* fontPanels = new QHBoxLayout;
    fontPanels->setSpacing(2);
    panelAnsi_ = new TPanelButton(QStringLiteral("A"), panelTop_);
    panelAnsi_->setObjectName(QStringLiteral("PanelA"));
    panelAnsi_->setToolTip(QStringLiteral("ANSI font"));
    panelSymbol_ = new TPanelButton(QStringLiteral("W"), panelTop_);
    panelSymbol_->setObjectName(QStringLiteral("PanelW"));
    panelSymbol_->setToolTip(QStringLiteral("Symbol font"));
    panelEsc_ = new TPanelButton(QStringLiteral("ESC"), panelTop_);
    panelEsc_->setObjectName(QStringLiteral("PanelESC"));
    panelEsc_->setToolTip(QStringLiteral("ESC words"));
    for (TPanelButton* b : {panelAnsi_, panelSymbol_, panelEsc_}) {
        // ESC needs 28 pixels for its three letters; A and W get 20.
        b->setFixedSize(b == panelEsc_ ? 28 : 20, 24);
        fontPanels->addWidget(b);
    }
    connect(panelAnsi_, &TPanelButton::clicked, this, [this] { SetTypingFont(false); });
    connect(panelSymbol_, &TPanelButton::clicked, this, [this] { SetTypingFont(true); });
    connect(panelEsc_, &TPanelButton::clicked, this, &TMainWindow::EscPanelClick);
    // This replaces the spacing of 1 set when the group was made. The stretches above and below
    // centre the two rows of panels in the bar.
    scriptGroup->setSpacing(3);
    scriptGroup->addStretch(1);
    scriptGroup->addLayout(scriptPanels);
    scriptGroup->addLayout(fontPanels);
    scriptGroup->addStretch(1);
    top->insertLayout(3, scriptGroup);

    // The right panel: the command panels, then the display modes.
    auto* right = new QVBoxLayout(panelRight_);
    right->setContentsMargins(6, 8, 6, 8);
    right->setSpacing(6);
    auto* commands = new QHBoxLayout;
    commands->setSpacing(4);
    panelEnter_ = new TPanelButton(QStringLiteral("Enter"), panelRight_);
    panelReset_ = new TPanelButton(QStringLiteral("Reset"), panelRight_);
    panelClear_ = new TPanelButton(QStringLiteral("Clear"), panelRight_);
    panelEnter_->setObjectName(QStringLiteral("PRButtonEnter"));
    panelReset_->setObjectName(QStringLiteral("PRButtonReset"));
    panelClear_->setObjectName(QStringLiteral("PRButtonClear"));
    for (TPanelButton* b : {panelEnter_, panelReset_, panelClear_}) {
        b->setMinimumHeight(30);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        commands->addWidget(b);
    }
    panelClear_->setToolTip(QStringLiteral("New page (F6)"));
    right->addLayout(commands);

    auto* modes = new QGridLayout;
    modes->setSpacing(4);
    // Each mode panel is named "Panel" plus its caption, for example "PanelDEG". The panels fill a
    // grid of three rows and two columns.
    auto mode = [&](TPanelButton*& panel, const char* caption, int row, int col) {
        panel = new TPanelButton(QString::fromLatin1(caption), panelRight_);
        panel->setObjectName(QStringLiteral("Panel") + QString::fromLatin1(caption));
        modes->addWidget(panel, row, col);
    };
    mode(panelDeg_, "DEG", 0, 0);
    mode(panelRad_, "RAD", 0, 1);
    mode(panelFix_, "FIX", 1, 0);
    mode(panelFlt_, "FLT", 1, 1);
    mode(panelExp_, "EXP", 2, 0);
    mode(panelHex_, "HEX", 2, 1);
    right->addLayout(modes);
    // Each mode click first applies the mode and then stores it as a preference.
    connect(panelDeg_, &TPanelButton::clicked, this, [this] {
        SetAngleRadians(false);
        Remember(TPrefId::RADMODE, false);
    });
    connect(panelRad_, &TPanelButton::clicked, this, [this] {
        SetAngleRadians(true);
        Remember(TPrefId::RADMODE, true);
    });
    connect(panelFix_, &TPanelButton::clicked, this, [this] {
        SetFixMode(true);
        Remember(TPrefId::FIXMODE, true);
    });
    connect(panelFlt_, &TPanelButton::clicked, this, [this] {
        SetFixMode(false);
        Remember(TPrefId::FIXMODE, false);
    });
    // EXP toggles the state, then stores the value read back from it.
    connect(panelExp_, &TPanelButton::clicked, this, [this] {
        SetExpMode(!ValueState().Display.EngMode);
        Remember(TPrefId::EXPMODE, bool(ValueState().Display.EngMode));
    });
    // HEX only toggles the display state; no preference is written here.
    connect(panelHex_, &TPanelButton::clicked, this,
            [this] { SetHexMode(!ValueState().Display.HexMode); });

    auto* places = new QHBoxLayout;
    auto* placesCaption = new QLabel(QStringLiteral("Places"), panelRight_);
    comboPlaces_ =
        NumberBox(QStringLiteral("ComboPlaces"), QStringLiteral("Rounded digits"), panelRight_);
    connect(comboPlaces_->lineEdit(), &QLineEdit::editingFinished, this,
            &TMainWindow::ComboPlacesExit);
    connect(comboPlaces_, &QComboBox::activated, this, [this] { ComboPlacesExit(); });
    places->addWidget(placesCaption);
    places->addWidget(comboPlaces_, 1);
    right->addLayout(places);
    right->addStretch(1);

    // The status bar.
    auto* bottom = new QHBoxLayout(panelStatus);
    bottom->setContentsMargins(2, 2, 2, 2);
    bottom->setSpacing(3);
    // Plain text shows a report exactly as written, and the text can be selected with the mouse.
    status_ = new QLabel(panelStatus);
    status_->setObjectName(QStringLiteral("RichEdit1"));
    status_->setTextFormat(Qt::PlainText);
    status_->setAutoFillBackground(true);
    status_->setFrameShape(QFrame::StyledPanel);
    QFont statusFont(QStringLiteral("Arial"));
    statusFont.setPixelSize(13);
    status_->setFont(statusFont);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(status_, 1);

    progress_ = new QProgressBar(panelStatus);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setRange(0, TProgressCounter::Maximum);
    progress_->setTextVisible(false);
    // The cancel button lies inside the progress bar, pushed to the right by a stretch. Hiding the
    // bar hides the button with it.
    auto* overBar = new QHBoxLayout(progress_);
    overBar->setContentsMargins(0, 0, 0, 0);
    overBar->addStretch(1);
    cancelButton_ = new TPanelButton(Text(ProgressCancelCaption), progress_);
    cancelButton_->setObjectName(QStringLiteral("CancelCalculation"));
    QFont cancelFont = cancelButton_->font();
    cancelFont.setPointSize(9);
    cancelButton_->setFont(cancelFont);
    cancelButton_->setFixedWidth(280);
    cancelButton_->setMinimumHeight(0);
    overBar->addWidget(cancelButton_);
    connect(cancelButton_, &TPanelButton::clicked, this, &TMainWindow::CancelCalculationClick);
    // The bar starts hidden; its stretch of 1 matches the status label's.
    progress_->hide();
    bottom->addWidget(progress_, 1);

    // The three small status buttons get their clicks from the actions in BuildMenus. Their text
    // comes from SetColumnSpace and SetHighPrecision.
    speedColSpace_ = new QToolButton(panelStatus);
    speedColSpace_->setObjectName(QStringLiteral("SpeedColSpace"));
    speedColSpace_->setToolTip(QStringLiteral("Column Space"));
    speedColSpace_->setFixedWidth(32);
    speedColSpace_->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(speedColSpace_);
    speedKeyboard_ = new QToolButton(panelStatus);
    speedKeyboard_->setObjectName(QStringLiteral("SpeedKeyboard"));
    speedKeyboard_->setToolTip(QStringLiteral("Keyboard"));
    speedKeyboard_->setFixedWidth(32);
    speedKeyboard_->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(speedKeyboard_);
    speedPrecision_ = new QToolButton(panelStatus);
    speedPrecision_->setObjectName(QStringLiteral("SpeedButtonPrecision"));
    speedPrecision_->setToolTip(QStringLiteral("High precision"));
    speedPrecision_->setFixedWidth(56);
    speedPrecision_->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(speedPrecision_);
}

void TMainWindow::BuildMenus() {
    // A menu, or a submenu keyed by its menu and its name, is created when a command first names
    // it. So the menus appear in the order of the command table.
    std::map<std::string_view, QMenu*> menus;
    std::map<std::pair<std::string_view, std::string_view>, QMenu*> submenus;
    // The tool buttons stand in a bar of their own: what does not fit the window goes into
    // the bar's overflow menu instead of squeezing the buttons or pushing the modes off.
    auto* tools = new QToolBar(panelTop_);
    tools->setObjectName(QStringLiteral("ToolBar"));
    tools->setMovable(false);
    tools->setFloatable(false);
    tools->setIconSize(QSize(24, 24));
    tools->setStyleSheet(QStringLiteral("QToolBar { border: 0px; background: transparent; }"));
    // panelTop_'s layout is the QHBoxLayout made in BuildPanels, so BuildPanels must run first.
    // The bar goes in front of everything in that row.
    static_cast<QHBoxLayout*>(panelTop_->layout())->insertWidget(0, tools);
    for (const TCommand& cmd : Commands()) {
        // A command with no caption is shown under its button text.
        QString caption = Text(cmd.Caption.empty() ? cmd.Button : cmd.Caption);
        auto* action = new QAction(caption, this);
        // The name carries the command's number, for example "Command12".
        action->setObjectName(QStringLiteral("Command%1").arg(int(cmd.Id)));
        if (!cmd.Shortcut.empty())
            action->setShortcut(QKeySequence(Text(cmd.Shortcut), QKeySequence::PortableText));
        // Runs after setShortcut so that the command's own shortcut ends up behind the desktop's
        // keys.
        AddStandardKeys(action, cmd.Id);
        if (!cmd.Hint.empty()) {
            action->setToolTip(Text(cmd.Hint));
            action->setStatusTip(Text(cmd.Hint));
        }
        action->setCheckable(cmd.Checkable);
        const TCommandId id = cmd.Id;
        // id is captured by value; cmd is only the loop's reference.
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        actions_[id] = action;

        if (cmd.Menu.empty()) {
            addAction(action); // a panel's shortcut works from anywhere in the window
            continue;
        }
        // The map gives a null pointer the first time a menu name is seen; the menu is then added
        // to the menu bar and kept in the map.
        QMenu*& menu = menus[cmd.Menu];
        if (!menu) menu = menuBar()->addMenu(Text(cmd.Menu));
        QMenu* into = menu;
        if (!cmd.Submenu.empty()) {
            QMenu*& sub = submenus[{cmd.Menu, cmd.Submenu}];
            if (!sub) sub = menu->addMenu(Text(cmd.Submenu));
            into = sub;
        }
        into->addAction(action);

        // Tool bar buttons: the status-bar buttons are named, not captioned, and live below.
        if (!cmd.Button.empty() && !cmd.Button.starts_with("Speed")) {
            action->setIconText(Text(cmd.Button));
            if (id == TCommandId::ViewGrid) action->setIcon(Glyph(TGlyph::Grid));
            if (id == TCommandId::ExtrasLockPage) action->setIcon(Glyph(TGlyph::Unlocked));
            if (id == TCommandId::ExtrasUnlockCell) action->setIcon(Glyph(TGlyph::UnlockCell));
            const std::optional<TGlyph> small = SmallGlyph(id);
            // A file or edit glyph replaces any icon set above.
            if (small) action->setIcon(Glyph(*small));
            // A separator goes in front of the Undo button and in front of the Grid button, which
            // splits the bar into groups.
            if (id == TCommandId::EditUndo || id == TCommandId::ViewGrid) tools->addSeparator();
            QToolButton* b = ToolButton(action, tools);
            // The file and edit buttons say what they are in their hint; the bar stays short.
            if (small) b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            // For example, a button "Lock Page" is named "ToolLockPage".
            b->setObjectName(QStringLiteral("Tool") + Text(cmd.Button).remove(u' '));
            tools->addWidget(b);
        }
    }
    // Menu items and panels share the actions, so a panel is shown exactly when its command is.
    connect(panelEnter_, &TPanelButton::clicked, actions_[TCommandId::PanelEnter],
            &QAction::trigger);
    connect(panelReset_, &TPanelButton::clicked, actions_[TCommandId::PanelReset],
            &QAction::trigger);
    connect(panelClear_, &TPanelButton::clicked, actions_[TCommandId::PanelClear],
            &QAction::trigger);
    connect(speedColSpace_, &QToolButton::clicked, actions_[TCommandId::OptionsColumnSpace],
            &QAction::trigger);
    connect(speedPrecision_, &QToolButton::clicked, actions_[TCommandId::ButtonPrecision],
            &QAction::trigger);
    connect(speedKeyboard_, &QToolButton::clicked, actions_[TCommandId::OptionsKeyboard],
            &QAction::trigger);
}

// Unlike actions_[], a lookup for an unknown id adds nothing and gives nullptr.
QAction* TMainWindow::Action(TCommandId id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void TMainWindow::UpdateCommands() {
    for (const TCommand& cmd : Commands()) {
        // at() throws for a command without an action, so BuildMenus must have run first.
        QAction* action = actions_.at(cmd.Id);
        const bool shown = CommandShown(cmd, features_);
        // A command counts as shown when CommandShown allows it under the current features; it is
        // then enabled as well.
        action->setVisible(shown);
        // A hidden command's shortcut must not reach a command that is not there.
        action->setEnabled(shown);
    }
    // A menu stays in the menu bar only while one of its items is visible. A submenu item follows
    // the visibility of its own items.
    for (QAction* menuAction : menuBar()->actions()) {
        QMenu* menu = menuAction->menu();
        bool any = false;
        for (QAction* item : menu->actions())
            any = any || item->isVisible();
        menuAction->setVisible(any);
        for (QAction* item : menu->actions()) {
            if (!item->menu()) continue;
            bool subAny = false;
            for (QAction* subItem : item->menu()->actions())
                subAny = subAny || subItem->isVisible();
            item->setVisible(subAny);
        }
    }
    // A widget in a QToolBar is shown and hidden through the action that holds it, so each
    // button's bar action follows the visibility of the button's command action.
    if (auto* tools = panelTop_->findChild<QToolBar*>(QStringLiteral("ToolBar")))
        for (QAction* item : tools->actions())
            if (auto* b = qobject_cast<QToolButton*>(tools->widgetForAction(item));
                b && b->defaultAction())
                item->setVisible(b->defaultAction()->isVisible());
    // The command panels and the keyboard button follow the visibility of their actions.
    panelEnter_->setVisible(actions_.at(TCommandId::PanelEnter)->isVisible());
    panelReset_->setVisible(actions_.at(TCommandId::PanelReset)->isVisible());
    panelClear_->setVisible(actions_.at(TCommandId::PanelClear)->isVisible());
    speedKeyboard_->setVisible(actions_.at(TCommandId::OptionsKeyboard)->isVisible());
    // The check marks are read again from the states they show, so they stay right after changes
    // made without a menu click.
    actions_.at(TCommandId::ViewProgramPanel)->setChecked(pageList_->ProgramPanelsShown());
    actions_.at(TCommandId::OptionsSplitWorksheet)->setChecked(pageList_->SplitMode());
    actions_.at(TCommandId::ViewGrid)->setChecked(view_->GridLines());
    actions_.at(TCommandId::OptionsAutoCalc)->setChecked(autoCalc_);
    actions_.at(TCommandId::OptionsLongTerm)->setChecked(ProgramState().LongTerm);
    QAction* storage = actions_.at(TCommandId::OptionsSettingsStorage);
    // The caption shows where the settings go; the item is always checked.
    storage->setText(Text(StorageCaption(useRegistry_)));
    storage->setChecked(true);
    if (CommandsUpdated) CommandsUpdated();
}

// ---- commands ------------------------------------------------------------------------------

void TMainWindow::RunCommand(TCommandId id) {
    using enum TCommandId;
    // The window's own commands are dispatched here; the ones wired in from outside end in
    // default.
    switch (id) {
    case FileOpen:
        return Menu_FileOpenClick();
    case FileOpenPageText:
        return Menu_FileOpenPageTextClick();
    case FileReopen:
        return Menu_FileReopenClick();
    case FileSave:
        SaveDocument();
        return;
    case FileSaveAs:
        SaveDocumentAs();
        return;
    case FileNewProgram:
        return NewProgramPage(PageKind::Program);
    case FileNewScript:
        return NewProgramPage(PageKind::Php);
    case FileNewDataSheet:
        return NewProgramPage(PageKind::DataSheet);
    case EditUndo:
        return Menu_EditUndoClick();
    case EditRedo:
        return Menu_EditRedoClick();
    case EditCut:
        return Menu_EditCopyClick(true);
    case EditCopy:
        return Menu_EditCopyClick(false);
    case EditPaste:
        return Menu_EditPasteClick();
    case EditDelete:
        return Menu_EditDeleteClick();
    case ViewProgramPanel:
        return Menu_ViewProgramPanelClick();
    case OptionsKeyboard:
        return Menu_OptionsKeyboardClick();
    case OptionsSplitWorksheet:
        return Menu_OptionsSplitWorksheetClick();
    case FileExit:
        close();
        return;
    case ViewGrid:
        SetGridShown(!view_->GridLines());
        Remember(TPrefId::SHOWGRID, view_->GridLines());
        return;
    case ExtrasLockPage:
        return SetPageLocked(!page_->PageLocked);
    case ExtrasUnlockCell:
        return Menu_ExtrasUnlockCellClick();
    case ExtrasRemark:
        return Menu_ExtrasRemarkClick();
    case OptionsAutoCalc:
        return Menu_OptionsAutoCalcClick();
    case OptionsColumnSpace:
        return SpeedColSpaceClick();
    case OptionsLongTerm:
        SetLongTerm(!ProgramState().LongTerm);
        Remember(TPrefId::LINKLETTER, bool(ProgramState().LongTerm));
        return;
    case OptionsSettingsStorage:
        return Menu_OptionsSettingsStorageClick();
    case HelpAbout:
        return Menu_HelpAboutClick();
    case PanelEnter:
        return PRButtonEnterClick();
    case PanelReset:
        return PRButtonResetClick();
    case PanelClear:
        return PRButtonClearClick();
    case ButtonPrecision:
        return SpeedButtonPrecisionClick();
    case InsertResultBox:
        return Menu_InsertResultBoxClick();
    default:
        // The features wired in beside the window; the others are hidden until what they
        // need exists.
        if (auto h = handlers_.find(id); h != handlers_.end()) h->second();
        return;
    }
}

// A second handler for the same command replaces the first.
void TMainWindow::Handle(TCommandId id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
}

void TMainWindow::EnableFeature(TFeature feature) {
    // The feature's bit joins the set, and UpdateCommands then shows and enables the commands that
    // needed it.
    features_ |= FeatureBit(feature);
    UpdateCommands();
}

void TMainWindow::Menu_ExtrasUnlockCellClick() {
    // The cursor cell as a one-cell rectangle, with both corners on the same column and row.
    const TRect cursor{page_->CursorCol, page_->CursorRow, page_->CursorCol, page_->CursorRow};
    // The selected block when there is one, otherwise the cursor's cell.
    page_->ToggleUnlocked(input_->BlockSelected() ? input_->Selection : cursor);
    view_->viewport()->update();
}

void TMainWindow::Menu_ExtrasRemarkClick() {
    // A null block leaves the choice of cells to ToggleRemark. The change is recorded as an undo
    // step.
    page_->ToggleRemark(input_->BlockSelected() ? &input_->Selection : nullptr);
    undo_->RecordUndoStep();
    view_->viewport()->update();
}

void TMainWindow::Menu_OptionsAutoCalcClick() {
    autoCalc_ = !autoCalc_;
    // The input sees the same setting, so the "=" key follows the menu.
    input_->AutoCalc = autoCalc_;
    Remember(TPrefId::AUTOCALC, autoCalc_);
    UpdateCommands();
}

void TMainWindow::Menu_OptionsSettingsStorageClick() {
    useRegistry_ = !useRegistry_;
    Remember(TPrefId::SETREGISTRY, useRegistry_);
    UpdateCommands();
}

void TMainWindow::SpeedColSpaceClick() {
    int space = ProgramState().ColumnSpace;
    // The dialog edits space in place. Any answer but mrOk leaves the column space and the
    // preference as they were.
    if (messages_->ColumnSpaceDialog(space) != mrOk) return;
    SetColumnSpace(space);
    Remember(TPrefId::FREESPACE, space);
}

void TMainWindow::SpeedButtonPrecisionClick() {
    SetHighPrecision(!ValueState().HighPrecisionMode);
    Remember(TPrefId::BIGNUM, bool(ValueState().HighPrecisionMode));
    // Leaving high precision may have brought the places down to 15.
    Remember(TPrefId::FIXPLACES, ValueState().Display.FixPlaces.load());
    Remember(TPrefId::FLOATPLACES, ValueState().Display.FltPlaces.load());
}

// ---- modes ---------------------------------------------------------------------------------

int TMainWindow::SetFontSize(int size) {
    // The stored and returned size is the one the view took after clamping. For example, 600
    // becomes 512, and 512 is stored.
    ShowFontSize(size);
    Remember(TPrefId::FONTSIZE, view_->FontSize());
    return view_->FontSize();
}

void TMainWindow::ShowFontSize(int size) {
    // The view returns the size it took, and the box shows that size rather than the request. The
    // box layer is told so that it can follow the new size.
    size = view_->SetFontSize(ClampFontSize(size));
    comboFontSize_->setEditText(Text(FontSizeText(size)));
    if (boxLayer_) boxLayer_->ViewChanged();
}

void TMainWindow::ComboFontSizeExit() {
    // Text that does not parse as a whole number puts the current size back into the box. In both
    // cases the focus goes back to the page.
    std::optional<int> size = ParseWholeNumber(comboFontSize_->currentText().toStdString());
    if (size) {
        SetFontSize(*size);
    } else {
        comboFontSize_->setEditText(Text(FontSizeText(view_->FontSize())));
    }
    view_->setFocus();
}

void TMainWindow::SetGridShown(bool on) {
    view_->SetGridLines(on);
    actions_.at(TCommandId::ViewGrid)->setChecked(on);
    if (boxLayer_) boxLayer_->ViewChanged();
}

void TMainWindow::SetAngleRadians(bool radians) {
    ValueState().AngleRadians = radians;
    UpdateModePanels();
}

void TMainWindow::SetFixMode(bool fix) {
    // The places box switches to the active places of the mode now chosen.
    SelectFixMode(ValueState(), fix);
    ShowPlaces();
    UpdateModePanels();
}

void TMainWindow::SetExpMode(bool on) {
    ValueState().Display.EngMode = on;
    UpdateModePanels();
}

void TMainWindow::SetHexMode(bool on) {
    ValueState().Display.HexMode = on;
    UpdateModePanels();
}

void TMainWindow::SetHighPrecision(bool on) {
    // The qualified name calls the free function on the value state, not this member. The button's
    // caption then shows the precision state with the digit count.
    quorbel::SetHighPrecision(ValueState(), on);
    speedPrecision_->setText(Text(PrecisionCaption(on, precisionDigits_)));
    // The places choices depend on high precision, so the list and its digit limit are built
    // again.
    FillPlacesBox();
}

void TMainWindow::FillPlacesBox() {
    // The choices bring the items, the number of rows the list shows, and the most digits the box
    // accepts.
    const TPlacesChoices choices = PlacesChoices(ValueState().HighPrecisionMode);
    comboPlaces_->clear();
    for (const std::string& item : choices.Items)
        comboPlaces_->addItem(Text(item));
    comboPlaces_->setMaxVisibleItems(choices.DropDownCount);
    LimitDigits(comboPlaces_, choices.MaxLength);
    ShowPlaces();
}

void TMainWindow::ShowPlaces() {
    comboPlaces_->setEditText(Text(PlacesText(ActivePlaces(ValueState()))));
}

void TMainWindow::ComboPlacesExit() {
    // Text that does not parse leaves the places as they were. ShowPlaces writes the box in either
    // case, so it always shows what SetPlaces took. The value is stored under the FIX or FLT key
    // of the current mode.
    std::optional<int> n = ParseWholeNumber(comboPlaces_->currentText().toStdString());
    if (n) {
        SetPlaces(ValueState(), *n);
        const bool fix = FixModeOn(ValueState());
        Remember(fix ? TPrefId::FIXPLACES : TPrefId::FLOATPLACES, ActivePlaces(ValueState()));
    }
    ShowPlaces();
}

void TMainWindow::SetLongTerm(bool on) {
    ProgramState().LongTerm = on;
    // Long names and ESC words would read the same letters two ways.
    if (on) {
        // Both the window's flag and the input's ESC mode are switched off; the panel is shown lit
        // and disabled by UpdateModePanels.
        escMode_ = false;
        input_->SetEscMode(false);
    }
    actions_.at(TCommandId::OptionsLongTerm)->setChecked(on);
    UpdateModePanels();
}

void TMainWindow::SetColumnSpace(int space) {
    // Smaller values are raised to MinColumnSpace, and the button shows the value that was taken.
    space = std::max(space, MinColumnSpace);
    ProgramState().ColumnSpace = space;
    speedColSpace_->setText(QString::number(space));
}

void TMainWindow::SetPageLocked(bool on) {
    page_->SetPageLock(on);
    ShowPageLock(on);
}

void TMainWindow::ShowPageLock(bool on) {
    QAction* lock = actions_.at(TCommandId::ExtrasLockPage);
    lock->setChecked(on);
    // The lock's icon shows the new state, and the page is repainted.
    lock->setIcon(Glyph(on ? TGlyph::Locked : TGlyph::Unlocked));
    view_->viewport()->update();
}

void TMainWindow::ScriptPanelClick(bool superscript) {
    // The input changes the page's script mode; the panels then show the result.
    input_->ScriptPanel(superscript);
    UpdateModePanels();
    view_->setFocus();
}

void TMainWindow::SetTypingFont(bool symbol) {
    ProgramState().SymbolFontActive = symbol;
    UpdateModePanels();
    view_->setFocus();
}

void TMainWindow::EscPanelClick() {
    input_->SetEscMode(!input_->EscMode);
    UpdateModePanels();
    view_->setFocus();
}

void TMainWindow::UpdateModePanels() {
    // Until BuildPanels has made the panels, this has nothing to show. BuildPanels makes all of
    // them, so checking panelDeg_ covers the rest.
    if (!panelDeg_) return;
    const TValueState& v = ValueState();
    panelDeg_->SetActive(!v.AngleRadians);
    panelRad_->SetActive(v.AngleRadians);
    // FIX is lit whenever the display is not in FLT mode.
    panelFix_->SetActive(!v.Display.FltMode);
    panelFlt_->SetActive(v.Display.FltMode);
    panelExp_->SetActive(v.Display.EngMode);
    panelHex_->SetActive(v.Display.HexMode);
    panelSuper_->SetActive(page_->ScriptMode == 2);
    panelSub_->SetActive(page_->ScriptMode == 1);
    const bool symbol = ProgramState().SymbolFontActive.load();
    panelAnsi_->SetActive(!symbol);
    panelSymbol_->SetActive(symbol);
    // The grid canvas follows the typing font chosen by the A and W panels.
    view_->SetCanvasFont(symbol);
    // Under Long Term the ESC panel stands highlighted and takes no clicks.
    const bool longTerm = ProgramState().LongTerm.load();
    // Under Long Term the panel is disabled and lit whatever the input's ESC mode is.
    panelEsc_->setEnabled(!longTerm);
    panelEsc_->SetActive(longTerm || input_->EscMode);
}

} // namespace quorbel
