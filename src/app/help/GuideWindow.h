#pragma once
// The program's own help: a window that browses the guide pages shipped inside the program,
// the key reference made from the command table, and small pictures of the page's
// two-dimensional forms drawn by the page drawing routine itself.

#include <QImage>
#include <QTextBrowser>
#include <QWidget>

#include <string_view>

namespace quorbel {

class TKeyboard;

// A page in the page text form drawn as the page view draws it, at the given pixel ratio.
// An empty image when the text cannot be read.
QImage PagePicture(std::string_view pageText, qreal pixelRatio);

// The guide's pages: the shipped HTML, "keys.html" made afresh each time it is shown, and
// "picture/<name>.png", the forms the guide shows.
class TGuideBrowser : public QTextBrowser {
    Q_OBJECT
public:
    TGuideBrowser(const TKeyboard& keyboard, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    const TKeyboard& keyboard_;
};

class TGuideWindow : public QWidget {
    Q_OBJECT
public:
    TGuideWindow(const TKeyboard& keyboard, QWidget* parent);
    // A page of the guide by its file name: "index.html", "keys.html", ...
    void ShowPage(const QString& page);
    TGuideBrowser* Browser() const { return browser_; }

private:
    TGuideBrowser* browser_ = nullptr;
};

} // namespace quorbel
