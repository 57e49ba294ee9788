#pragma once
// The function panel's widgets: the seven sections with their headers and buttons laid out for
// the panel's width, and the floating window the panel moves into when it is undocked.

#include <QTimer>
#include <QWidget>

#include <array>
#include <vector>

#include "window/FunctionPanel.h"
#include "window/VirtualKeyboard.h"

class QLabel;

namespace quorbel {

class TPanelButton;
class TPreferences;

class TFunctionPanel : public QWidget {
    Q_OBJECT
public:
    TFunctionPanel(TPanelInput& input, QWidget* parent = nullptr);

    // The sections as stored; the layout follows.
    void ApplySections(const TAppliedPreferences& a);
    // Where toggled sections are stored.
    void SetPreferences(TPreferences* prefs) { prefs_ = prefs; }
    // Lays the panel out for width W (120 at least) and takes the height of its sections.
    void SetPanelWidth(int width);
    const TPanelMetrics& Metrics() const { return metrics_; }
    const TPanelSections& Sections() const { return sections_; }

    // The section's header was clicked.
    void ToggleSection(TPanelSection s);
    QWidget* SectionPanel(TPanelSection s) const { return sectionPanels_[size_t(s)]; }
    QLabel* SectionSign(TPanelSection s) const { return signs_[size_t(s)]; }
    TPanelButton* Button(TPanelSection s, int index) const;

    // Something on the page changed.
    std::function<void()> PageTouched;

private:
    void Layout();
    void ShowState(TPanelSection s);

    TPanelInput& input_;
    TPreferences* prefs_ = nullptr;
    TPanelSections sections_;
    TPanelMetrics metrics_ = PanelMetrics(MinPanelWidth);
    std::array<QWidget*, PanelSectionCount> sectionPanels_{};
    std::array<QWidget*, PanelSectionCount> headers_{};
    std::array<QLabel*, PanelSectionCount> signs_{};
    std::array<QLabel*, PanelSectionCount> titles_{};
    std::array<std::vector<TPanelButton*>, PanelSectionCount> buttons_{};
};

// A window that goes on drifting after it is let go and stays on the screen; keys pressed in it
// go to the page.
class TFloatingWindow : public QWidget {
    Q_OBJECT
public:
    TFloatingWindow(QWidget* keyTarget, QWidget* parent);

    const TDrift& Drift() const { return drift_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void LetGo();
    void DriftTick();

    QWidget* keyTarget_;
    QPoint lastPos_, lastStep_;
    bool drifting_ = false;
    TDrift drift_;
    QTimer settle_, ticker_;
};

// The undocked function panel: no caption, no maximise or minimise, its client as wide as the
// panel; the mouse wheel makes it wider or narrower by 4 pixels a notch.
class TForm1 : public TFloatingWindow {
    Q_OBJECT
public:
    TForm1(TFunctionPanel* panel, QWidget* keyTarget, QWidget* parent);
    void TakePanel();
    // The panel's width changed by the wheel.
    std::function<void(int width)> WidthChanged;
    // The window was closed by its close box.
    std::function<void()> Closed;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TFunctionPanel* panel_;
};

} // namespace quorbel
