/*
 * Serves the content of the help window. TGuideBrowser answers QTextBrowser's resource requests.
 * keys.html comes from KeyReferenceHtml for the keyboard it holds, picture/<name> images are drawn
 * from the Pictures table by PagePicture, and anything else falls through to the shipped files
 * under :/guide. PagePicture reads a page text into a throwaway page, sizes an image from the
 * text's lines and draws it with DrawPageCells. TGuideWindow puts Back, Contents and Keys buttons
 * above the browser.
 */
#include "app/help/GuideWindow.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/PageDraw.h"
#include "app/help/KeyReference.h"
#include "worksheet/Feedback.h"
#include "worksheet/PageText.h"

namespace quorbel {

namespace {

constexpr int PictureFontSize = 16;

struct TPicture {
    std::string_view Name;
    std::string_view Text;
};

// The forms of the guide in the page text form, each as it stands on the page after typing.
constexpr TPicture Pictures[] = {
    {"fraction", " 3\n───+1\n4+2\n"},
    // The bar over a radicand is drawn with the row above it.
    {"root", "\n√a²+9\n@@ roots\n0,1 level=1 rows=1-1 right=4\n"},
    {"power", "x²+y³\n"},
    {"index", "r₁+r₂\n"},
    {"bracket", "⎛a+1⎞²\n⎜───⎟\n⎝ 2 ⎠\n"},
    {"integral", "⌠π\n⎮ sin(x)dx\n⌡0\n"},
};

} // namespace

QImage PagePicture(std::string_view pageText, qreal pixelRatio) {
    TSilentFeedback feedback;
    TEditText page(feedback);
    if (!ReadPageText(pageText, page, nullptr, nullptr)) return {};
    // The cursor frame belongs to the live page, not to a picture of it.
    page.CursorCol = 255;
    page.CursorRow = 255;
    int cols = 1, rows = 0;
    // Counts the lines before the first "@@ " line, measuring width in UTF-16 units so that each
    // box-drawing or root character counts once. For the root picture, the empty first line and
    // "√a²+9" give rows 2 and cols 5. A trailing newline adds no row.
    for (std::string_view rest = pageText; !rest.empty() && !rest.starts_with("@@ ");) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        cols = std::max(cols, int(QString::fromUtf8(line.data(), qsizetype(line.size())).size()));
        ++rows;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    TPageDrawContext ctx;
    ctx.Size = PictureFontSize;
    ctx.Grid = TGridGeometry::ForFontSize(PictureFontSize, false);
    ctx.FromGrid = false;
    // Two extra pixels are added each way. The image is allocated in physical pixels, and the
    // device pixel ratio makes the painter work in logical ones, so the picture stays sharp on
    // high-density screens.
    const QSize logical(cols * ctx.Grid.PitchX() + 2, rows * ctx.Grid.PitchY() + 2);
    QImage image(logical * pixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawPageCells(p, page, ctx, 0, cols, 0, rows - 1);
    return image;
}

TGuideBrowser::TGuideBrowser(const TKeyboard& keyboard, QWidget* parent)
    : QTextBrowser(parent), keyboard_(keyboard) {
    setObjectName(QStringLiteral("GuideBrowser"));
    // Relative links and images in the guide pages resolve against the :/guide resource directory,
    // and external links open in the desktop's browser.
    setSearchPaths({QStringLiteral(":/guide")});
    setOpenExternalLinks(true);
}

QVariant TGuideBrowser::loadResource(int type, const QUrl& name) {
    const QString file = name.fileName();
    if (type == QTextDocument::HtmlResource && file == QStringLiteral("keys.html"))
        return KeyReferenceHtml(keyboard_);
    if (type == QTextDocument::ImageResource && name.path().contains(QStringLiteral("picture/"))) {
        // completeBaseName drops the extension, so "picture/root.png" looks up "root".
        const QString wanted = QFileInfo(file).completeBaseName();
        for (const TPicture& pic : Pictures)
            if (wanted == QString::fromUtf8(pic.Name.data(), qsizetype(pic.Name.size())))
                return PagePicture(pic.Text, std::max(devicePixelRatioF(), 1.0));
        // An unknown picture name yields an empty QVariant instead of falling back to the shipped
        // files.
        return {};
    }
    return QTextBrowser::loadResource(type, name);
}

TGuideWindow::TGuideWindow(const TKeyboard& keyboard, QWidget* parent) : QWidget(parent) {
    // With the window flag, the widget is a top-level window of its own while still owned by its
    // parent.
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("GuideWindow"));
    setWindowTitle(QStringLiteral("Quorbel Quick Guide"));
    auto* rows = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("Back"), this);
    auto* contents = new QPushButton(QStringLiteral("Contents"), this);
    auto* keys = new QPushButton(QStringLiteral("Keys"), this);
    for (QPushButton* b : {back, contents, keys}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    rows->addLayout(bar);
    browser_ = new TGuideBrowser(keyboard, this);
    rows->addWidget(browser_, 1);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    // Back follows the browser's history; it starts disabled because nothing has been visited yet.
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    back->setEnabled(false);
    connect(contents, &QPushButton::clicked, this,
            [this] { ShowPage(QStringLiteral("index.html")); });
    connect(keys, &QPushButton::clicked, this, [this] { ShowPage(QStringLiteral("keys.html")); });
    resize(720, 640);
}

void TGuideWindow::ShowPage(const QString& page) {
    browser_->setSource(QUrl(QStringLiteral("qrc:/guide/") + page));
}

} // namespace quorbel
