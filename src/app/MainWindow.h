#pragma once

#include <QMainWindow>
#include <memory>

#include "app/WidgetFeedback.h"
#include "worksheet/Edit.h"
#include "worksheet/PageText.h"

class QLabel;

namespace quorbel {

class TPageView;

class TMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainWindow(QWidget* parent = nullptr);
    ~TMainWindow() override;

    // Loads a page in the page text form; on failure the current page stays as it was.
    bool OpenPageText(const QString& fileName);

    TEditText& Page() { return *page_; }
    TPageView* View() { return view_; }
    QString StatusText() const;

private:
    void Menu_FileOpenClick();
    void SetStatus(const QString& text, bool error);

    TWidgetFeedback feedback_;
    std::unique_ptr<TEditText> page_;
    TPageExtras extras_;
    TPageView* view_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace quorbel
