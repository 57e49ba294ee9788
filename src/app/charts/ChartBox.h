#pragma once
// TChartBox: the picture of a chart box. The chart model of the core becomes a chart of the
// charting library (line, area, scatter, bar and pie series, value or logarithmic axes, the
// legend); what the library cannot draw itself — bubbles, arrows, axes away from the plot
// area's edge, the depth of the 3-D view and the caption "Result of " + reference — is drawn
// over it. The chart is rendered into an image of the box's size; "Chart Zoom" shows the live
// chart instead, "Print" prints it.

#include <QImage>

#include <functional>
#include <memory>

#include "boxes/ObjectBoxes.h"
#include "charts/ChartModel.h"

#include <QChart>

class QChartView;
class QWidget;

namespace quorbel {

// What the chart looks like apart from its data.
struct TChartLook {
    uint32_t Background = ColorWhite;
    bool Transparent = false;
    bool HasLegendColor = false;
    uint32_t LegendColor = ColorWhite;
    QString Title = QStringLiteral(" ");
};

// A chart of the library from the model; the caller owns it.
QChart* BuildQtChart(const TChartModel& model, const TChartLook& look);

// What the library leaves out, drawn over a chart laid out in an area of the painter's device.
void DrawChartOverlays(QPainter& p, QChart& chart, const TChartModel& model);

// "Result of " and the reference cells, centred near the top of a picture of the given width.
void DrawChartCaption(QPainter& p, int width, const TReference& reference);

// The chart, overlays and caption in an image of size w x h.
QImage RenderChart(QChart& chart, const TChartModel& model, int w, int h,
                   const TReference& reference);

// The model of a box as it stands.
TChartModel ChartModelOf(const TObjBox& box);

class TChartBox {
public:
    // The box's picture, built anew when the box's content changed since the last call.
    const QImage& Picture(const TObjBox& box);
    void Invalidate() { dirty_ = true; }
    bool Dirty() const { return dirty_; }
    // The chart of the last picture (the live chart of zoom mode and printing).
    QChart* Chart() const { return chart_.get(); }
    const TChartModel& Model() const { return model_; }

    // Zoom mode: the live chart over the given widget; a double click leaves it.
    void EnterZoom(TObjBox& box, QWidget* over, std::function<void()> left);
    void LeaveZoom();
    QChartView* ZoomView() const { return view_; }

    // Where zoom mode lays the live chart while the box's picture is shown elsewhere (the
    // window of an undocked box); the box's own control when null.
    QWidget* ZoomHost = nullptr;

    // Kept for the box's life, not in the worksheet file.
    bool HasLegendColor = false;
    uint32_t LegendColor = ColorWhite;

    ~TChartBox();

private:
    void Rebuild(const TObjBox& box, const QString& title);

    std::unique_ptr<QChart> chart_;
    TChartModel model_;
    QImage image_;
    bool dirty_ = true;
    QChartView* view_ = nullptr;
};

// The print dialog, then the chart on the printer's page.
void PrintChart(QWidget* parent, QChart& chart, const TChartModel& model,
                const TReference& reference);

} // namespace quorbel
