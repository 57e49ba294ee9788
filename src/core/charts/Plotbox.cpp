/*
 * Turns a plot array into drawing operations on a TPlotCanvas, row by row. DrawPlotArray makes a
 * TInterpreter for a single run. Run draws the border, wraps the value's rows in TRow views and
 * rejects nested fields. AutoRange then fits the coordinate range to every point the rows name,
 * and Execute handles each row in order. Execute looks up the command, checks the row's length,
 * and then either changes state (pen, brush, font, colours, range, position and colour modes) or
 * maps the row's points to pixels through Map and adds a TPlotOp to the canvas. A Clear operation
 * drops all earlier operations and raises Generation.
 */
#include "charts/Plotbox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "calc/Errors.h"
#include "values/Numbers.h"

namespace quorbel {

namespace {

// The error code Run sets when an element of a row is itself a field.
constexpr uint16_t ErrInvalidPlotArray = 487;

struct TCommand {
    int32_t Code;
    const char* Name;
    int MinLength; // elements a row needs, the code included
};

// Rows shorter than this are a plot data error; the name is what the error report shows.
constexpr TCommand Commands[] = {
    {PC::PlotClear, "PlotClear", 1},     {PC::PlotSize, "PlotSize", 3},
    {PC::MoveTo, "MoveTo", 3},           {PC::LineTo, "LineTo", 3},
    {PC::PlotLine, "PlotLine", 5},       {PC::FrameRect, "FrameRect", 5},
    {PC::FillRect, "FillRect", 5},       {PC::PlotEllipse, "PlotEllipse", 5},
    {PC::PlotArc, "PlotArc", 9},         {PC::PlotChord, "PlotChord", 9},
    {PC::PlotPie, "PlotPie", 9},         {PC::PenColor, "PenColor", 4},
    {PC::PenWidth, "PenWidth", 2},       {PC::PenStyle, "PenStyle", 2},
    {PC::PenMode, "PenMode", 2},         {PC::BrushColor, "BrushColor", 4},
    {PC::BrushStyle, "BrushStyle", 2},   {PC::PolyBezier, "PolyBezier", 7},
    {PC::PlotRect, "PlotRect", 5},       {PC::PlotPolygon, "DrawPolygon", 3},
    {PC::KeepPolygon, "KeepPolygon", 1}, {PC::RoundRect, "PlotRoundRect", 7},
    {PC::PlotArrow, "PlotArrow", 5},     {PC::PlotDblArrow, "PlotDblArrow", 5},
    {PC::PlotText, "PlotText", 4},       {PC::FontSize, "FontSize", 2},
    {PC::FontStyle, "FontStyle", 2},     {PC::FontName, "FontName", 2},
    {PC::FontColor, "FontColor", 4},     {PC::PlotRange, "PlotRange", 1},
    {PC::AbsPosition, "AbsPosition", 2}, {PC::AbsColor, "AbsColor", 2},
    {PC::PlotBorder, "PlotBorder", 2},   {PC::BorderColor, "BorderColor", 4},
    {PC::ClearColor, "ClearColor", 4},
};

// Linear search. Null for an unknown code, and Execute skips such a row without an error.
const TCommand* FindCommand(int32_t code) {
    for (const TCommand& c : Commands)
        if (c.Code == code) return &c;
    return nullptr;
}

// One row of the array: its elements, or a lone value standing for a row of one element.
class TRow {
public:
    // Holds only a reference, so the TNumber must outlive the row; Run's rows point into the value
    // it was given.
    explicit TRow(const TNumber& v) : v_(v) {}
    int Length() const { return v_.Has(nkField) ? v_.Count() : 1; }
    const TNumber* At(int i) const {
        if (!v_.Has(nkField)) return i == 0 ? &v_ : nullptr;
        return v_.Element(i);
    }
    bool Holds(int i) const {
        const TNumber* e = At(i);
        // An element whose Kind is 0 counts as empty, like a missing or invalid one.
        return e != nullptr && e->Kind != 0 && !e->Has(nkInvalid);
    }
    long double Real(int i) const {
        const TNumber* e = At(i);
        // Missing, nested or invalid elements read as 0, so blank arguments behave like zeros.
        return e != nullptr && !e->Has(nkField | nkInvalid) ? e->AsReal() : 0;
    }
    int32_t Int(int i) const {
        const TNumber* e = At(i);
        return e != nullptr && !e->Has(nkField | nkInvalid) ? e->AsInteger() : 0;
    }
    std::string Text(int i) const {
        const TNumber* e = At(i);
        if (e == nullptr || e->Has(nkInvalid)) return {};
        if (e->Has(nkText)) return e->GetText();
        if (e->Has(nkField)) return {};
        char buf[32];
        // Numbers become text with 15 significant digits, e.g. 1/3 gives "0.333333333333333".
        std::snprintf(buf, sizeof buf, "%.15Lg", e->AsReal());
        return buf;
    }
    // The command code; -1 for anything that is no whole number.
    int64_t Code() const {
        const TNumber* e = At(0);
        if (e == nullptr || e->Has(nkField | nkInvalid | nkText)) return -1;
        const long double c = e->AsReal();
        // Rejects infinities, fractions and anything beyond 1e15. For example, 10000002.5 gives
        // -1, so the row is skipped as unknown.
        if (!std::isfinite(c) || c != std::truncl(c) || fabsl(c) > 1e15L) return -1;
        return static_cast<int64_t>(c);
    }

private:
    const TNumber& v_;
};

int32_t ClampCoord(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -PlotCoordLimit, PlotCoordLimit));
}

// A float in pixels as a coordinate: nothing for not-a-number, huge values held at the limit.
std::optional<int32_t> PixelOf(float v) {
    // Infinities are held at the limit by the clamp; only not-a-number is refused, so the caller
    // drops that point.
    if (std::isnan(v)) return std::nullopt;
    const float limited = std::clamp(v, float(-PlotCoordLimit), float(PlotCoordLimit));
    return static_cast<int32_t>(std::nearbyint(limited));
}

class TInterpreter {
public:
    explicit TInterpreter(TPlotCanvas& canvas) : c_(canvas) {}

    bool Run(const TNumber* value);

private:
    // --- the picture -----------------------------------------------------------------------
    void ComputeArea();
    void DrawBorder(bool on);
    void ClearPicture();
    TPlotOp Op(TPlotOpKind kind) const {
        TPlotOp op;
        op.Kind = kind;
        op.Pen = c_.Pen;
        op.Brush = c_.Brush;
        return op;
    }
    void Emit(TPlotOp op, bool outlineOnly = false) {
        // The brush is set to clear for the figure and back afterwards: only the figure sees it.
        if (outlineOnly) op.Brush.Style = bsClear;
        c_.Add(std::move(op));
    }

    // --- coordinates -----------------------------------------------------------------------
    void AutoRange(const std::vector<TRow>& rows);
    void SetRange(const TRow& row);
    std::optional<TPlotPoint> Map(const TRow& row, int i) const;
    // Both corners (elements i..i+3); nothing when either does not map.
    bool MapPoints(const TRow& row, int first, int count, std::vector<TPlotPoint>& out) const;

    // --- rows ------------------------------------------------------------------------------
    bool Execute(const std::vector<TRow>& rows, size_t& index);
    void ReportRow(const char* name, size_t index) const {
        SetErrorTextCode(PlotDataError(name, static_cast<int>(index)));
    }
    bool ReadColor(const TRow& row, uint32_t& color) const;
    void Figure(TPlotOpKind kind, const TRow& row, int points, bool filled);
    void Arrow(const TRow& row, bool both);
    void ArrowHead(TPlotPoint tip, TPlotPoint from);
    size_t Polygon(const std::vector<TRow>& rows, size_t index);

    TPlotCanvas& c_;
    // Added to every mapped pixel and counted with the border in ComputeArea.
    int32_t margin_ = 0;
    // 1 while the border is drawn, 0 otherwise; it is one pixel of the inset ComputeArea uses.
    int32_t borderOn_ = 1;
    int32_t areaWidth_ = 0, areaHeight_ = 0;
    float xMin_ = 0, xMax_ = 1, yMin_ = 0, yMax_ = 1;
    float xSpan_ = 1, ySpan_ = 1;
    // Bit 1 when PlotRange gave an x range, bit 2 when it gave a y range.
    uint8_t rangeFlags_ = 0;
    // Set by AbsPosition; while on, coordinates are pixels and are not mapped.
    bool absPosition_ = false;
    bool absColor_ = false;
};

void TInterpreter::ComputeArea() {
    const int32_t b = borderOn_ + margin_;
    const int32_t right = c_.Width - 2 * b - 1, bottom = c_.Height - 2 * b - 1;
    // With a 360x240 picture, border on and margin 0: b = 1, right = 357, so the area is 357 wide
    // and 237 high. With the border off, the area is the full 360.
    areaWidth_ = right - b + 1;
    areaHeight_ = bottom - b + 1;
}

void TInterpreter::DrawBorder(bool on) {
    TPlotOp op = Op(TPlotOpKind::Frame);
    // The frame covers the whole picture, so its one-pixel outline is the border.
    op.Points = {{0, 0}, {c_.Width, c_.Height}};
    // Off, the frame takes the brush colour: the border is painted over.
    op.Brush = {on ? c_.CurrentBorderColor : c_.Brush.Color, bsSolid};
    Emit(std::move(op));
    // Changes the inset without recomputing the area; PlotBorder calls ComputeArea right after.
    borderOn_ = on ? 1 : 0;
}

void TInterpreter::ClearPicture() {
    // The Clear operation wipes the canvas's stored operations, so the border has to be drawn
    // again on top.
    c_.Clear(c_.CurrentClearColor);
    if (borderOn_ != 0) DrawBorder(true);
}

// Runs before any row executes, so without PlotRange the picture spans exactly the points named.
// For arcs, chords and pies only the bounding rectangle counts, not the ray points. Without any
// points the range stays 0..1.
void TInterpreter::AutoRange(const std::vector<TRow>& rows) {
    bool any = false;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    auto take = [&](long double x, long double y) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        if (!any) {
            x0 = x1 = fx;
            y0 = y1 = fy;
            any = true;
            return;
        }
        x0 = std::min(x0, fx);
        x1 = std::max(x1, fx);
        y0 = std::min(y0, fy);
        y1 = std::max(y1, fy);
    };
    for (const TRow& row : rows) {
        const int64_t code = row.Code();
        const int n = row.Length();
        if (code == PC::MoveTo || code == PC::LineTo || code == PC::PlotText) {
            if (n >= 3) take(row.Real(1), row.Real(2));
        } else if (code == PC::PolyBezier) {
            // Three points from elements 1..6; the start is the pen position and is not counted.
            if (n >= 7)
                for (int i = 1; i < 7; i += 2)
                    take(row.Real(i), row.Real(i + 1));
        } else if (code == PC::PlotPolygon || code == PC::KeepPolygon) {
            for (int i = 1; i + 1 < n && row.Holds(i) && row.Holds(i + 1); i += 2)
                take(row.Real(i), row.Real(i + 1));
        } else if (code >= PC::PlotLine && code <= PC::PlotDblArrow &&
                   !(code >= PC::PenColor && code <= PC::BrushStyle)) {
            if (n >= 5) {
                take(row.Real(1), row.Real(2));
                take(row.Real(3), row.Real(4));
            }
        }
    }
    // Leaves the previous range in place when no row names a point.
    if (!any) return;
    xMin_ = x0;
    xMax_ = x1;
    yMin_ = y0;
    yMax_ = y1;
    xSpan_ = xMax_ - xMin_;
    ySpan_ = yMax_ - yMin_;
}

void TInterpreter::SetRange(const TRow& row) {
    // PlotRange always switches back to mapped coordinates.
    absPosition_ = false;
    const int n = row.Length();
    rangeFlags_ = 0;
    if (n >= 3) {
        xMin_ = static_cast<float>(row.Real(1));
        xMax_ = static_cast<float>(row.Real(2));
        rangeFlags_ |= 1;
    } else {
        xMin_ = -1;
        xMax_ = 1;
    }
    if (n > 4 && row.Holds(3) && row.Holds(4)) {
        yMin_ = static_cast<float>(row.Real(3));
        yMax_ = static_cast<float>(row.Real(4));
        rangeFlags_ |= 2;
    } else {
        // One unit is as long upwards as sideways: the y range is the x range scaled by the
        // plot area's height over its width, for boxes taller than wide as well.
        const float w = static_cast<float>(areaWidth_), h = static_cast<float>(areaHeight_);
        // With an area of 357x237 and x from -1 to 1, y runs from about -0.664 to 0.664.
        yMin_ = xMin_ * h / w;
        yMax_ = xMax_ * h / w;
    }
    xSpan_ = xMax_ - xMin_;
    ySpan_ = yMax_ - yMin_;
}

std::optional<TPlotPoint> TInterpreter::Map(const TRow& row, int i) const {
    if (absPosition_) {
        // Pixels as whole numbers, held at the limit like mapped ones.
        const long double x = row.Real(i), y = row.Real(i + 1);
        // Not-a-number refuses the point; any other value is truncated and clamped to the limit.
        if (std::isnan(x) || std::isnan(y)) return std::nullopt;
        auto pixel = [](long double v) {
            return static_cast<int32_t>(
                std::truncl(std::clamp(v, -static_cast<long double>(PlotCoordLimit),
                                       static_cast<long double>(PlotCoordLimit))));
        };
        return TPlotPoint{pixel(x), pixel(y)};
    }
    const float x = static_cast<float>(row.Real(i)), y = static_cast<float>(row.Real(i + 1));
    const float m = static_cast<float>(margin_);
    const std::optional<int32_t> px = PixelOf(float(areaWidth_) * (x - xMin_) / xSpan_ + m);
    // y is flipped: yMax lands on the top edge. In x, with a 357-pixel area and range -1..1, x =
    // 0.5 gives 357*1.5/2 = 267.75, rounded to 268.
    const std::optional<int32_t> py = PixelOf(float(areaHeight_) * (yMax_ - y) / ySpan_ + m);
    if (!px || !py) return std::nullopt;
    return TPlotPoint{*px, *py};
}

bool TInterpreter::MapPoints(const TRow& row, int first, int count,
                             std::vector<TPlotPoint>& out) const {
    // Pairs are read at elements first, first+2, and so on. On failure out may hold some points
    // already, and the callers then drop the whole operation.
    for (int k = 0; k < count; ++k) {
        const std::optional<TPlotPoint> p = Map(row, first + 2 * k);
        if (!p) return false;
        out.push_back(*p);
    }
    return true;
}

bool TInterpreter::ReadColor(const TRow& row, uint32_t& color) const {
    if (absColor_) {
        const int64_t r = row.Int(1), g = row.Int(2), b = row.Int(3);
        // A red of 256 or more is a whole colour value.
        const int64_t v = r >= 256 ? r : r + 256 * g + 65536 * b;
        color = static_cast<uint32_t>(v) & 0xFFFFFF;
        return true;
    }
    uint32_t parts[3];
    for (int i = 0; i < 3; ++i) {
        long double f = row.Real(i + 1);
        // A fraction above 1 is refused, and the caller reports the row. Negative values and
        // not-a-number read as 0, and 0.5 gives 128.
        if (f > 1) return false;
        if (!(f >= 0)) f = 0;
        parts[i] = static_cast<uint32_t>(std::nearbyint(static_cast<double>(f) * 255));
    }
    color = parts[0] | parts[1] << 8 | parts[2] << 16;
    return true;
}

void TInterpreter::Figure(TPlotOpKind kind, const TRow& row, int points, bool filled) {
    TPlotOp op = Op(kind);
    if (!MapPoints(row, 1, points, op.Points)) return;
    // An unfilled figure gets a clear brush, so only its outline shows.
    Emit(std::move(op), !filled);
}

void TInterpreter::ArrowHead(TPlotPoint tip, TPlotPoint from) {
    const double theta = std::atan2(double(tip.Y - from.Y), double(tip.X - from.X));
    // The head is a filled triangle in the pen colour, l pixels long with sides 15 degrees off the
    // line. A pen width of 1 gives 10 pixels.
    const double l = 5.0 * c_.Pen.Width + 5;
    const double spread = 15 * std::numbers::pi / 180;
    TPlotOp op = Op(TPlotOpKind::Polygon);
    op.Brush = {c_.Pen.Color, bsSolid};
    op.Points.push_back(tip);
    for (double a : {theta + spread, theta - spread})
        op.Points.push_back({ClampCoord(std::lround(tip.X - l * std::cos(a))),
                             ClampCoord(std::lround(tip.Y - l * std::sin(a)))});
    Emit(std::move(op));
}

void TInterpreter::Arrow(const TRow& row, bool both) {
    std::vector<TPlotPoint> p;
    if (!MapPoints(row, 1, 2, p)) return;
    // A double arrow gets a head at the second point too; both heads are emitted before the line.
    if (both) ArrowHead(p[1], p[0]);
    ArrowHead(p[0], p[1]);
    TPlotOp line = Op(TPlotOpKind::Line);
    line.Points = {p[0], p[1]};
    Emit(std::move(line));
    // The pen is left at the second point, as PlotLine leaves it.
    c_.PenPos = p[1];
}

/* polygon -> PlotPolygon {x, y} {KeepPolygon {x, y}} */
size_t TInterpreter::Polygon(const std::vector<TRow>& rows, size_t index) {
    TPlotOp op = Op(TPlotOpKind::Polygon);
    bool mapped = true;
    size_t i = index;
    // Gathers the PlotPolygon row and every KeepPolygon row right after it into one polygon. For
    // example, {PlotPolygon, 0,0, 1,0} followed by {KeepPolygon, 1,1} makes three points, and the
    // function returns index + 2.
    do {
        const TRow& row = rows[i];
        for (int k = 1; k + 1 < row.Length(); k += 2) {
            // A pair with both halves empty is no point; one empty half reads as 0.
            if (!row.Holds(k) && !row.Holds(k + 1)) continue;
            const std::optional<TPlotPoint> p = Map(row, k);
            if (!p) mapped = false;
            if (p) op.Points.push_back(*p);
        }
        ++i;
    } while (i < rows.size() && rows[i].Code() == PC::KeepPolygon);
    // A single unmappable point drops the whole polygon.
    if (mapped && !op.Points.empty()) Emit(std::move(op));
    return i;
}

bool TInterpreter::Execute(const std::vector<TRow>& rows, size_t& index) {
    const TRow& row = rows[index];
    const int64_t code = row.Code();
    const TCommand* command = code >= 0 && code <= INT32_MAX ? FindCommand(int32_t(code)) : nullptr;
    // The index moves on before the command runs, so Polygon can move it further past the rows it
    // consumed.
    const size_t at = index++;
    if (command == nullptr) return true;
    // A short row ends the whole drawing. Out-of-range values instead report and break, and the
    // drawing goes on with the next row.
    if (row.Length() < command->MinLength) {
        ReportRow(command->Name, at);
        return false;
    }
    const int n = row.Length();
    // Element i is given and not zero. For example, {PlotRect, 0,0, 1,1} only outlines the
    // rectangle, and a 1 as element 5 fills it.
    auto flag = [&](int i) { return n > i && row.Holds(i) && row.Real(i) != 0; };
    switch (command->Code) {
    case PC::PlotClear:
        ClearPicture();
        break;
    case PC::PlotSize: {
        const int32_t w = row.Int(1), h = row.Int(2);
        if (w < 1 || h < 1 || w > PlotSizeLimit || h > PlotSizeLimit) {
            ReportRow(command->Name, at);
            break;
        }
        c_.Width = w;
        c_.Height = h;
        TPlotOp op = Op(TPlotOpKind::Resize);
        op.Size = {w, h};
        Emit(std::move(op));
        // The area follows the new size before the clear redraws the border. The Clear drops the
        // Resize from Ops again, but carries the new size itself.
        ComputeArea();
        ClearPicture();
        break;
    }
    case PC::MoveTo:
        // A point that does not map leaves the pen where it was.
        if (const auto p = Map(row, 1)) c_.PenPos = *p;
        break;
    case PC::LineTo:
        if (const auto p = Map(row, 1)) {
            TPlotOp op = Op(TPlotOpKind::Line);
            op.Points = {c_.PenPos, *p};
            Emit(std::move(op));
            c_.PenPos = *p;
        }
        break;
    case PC::PlotLine: {
        TPlotOp op = Op(TPlotOpKind::Line);
        if (!MapPoints(row, 1, 2, op.Points)) break;
        c_.PenPos = op.Points[1];
        Emit(std::move(op));
        break;
    }
    case PC::FrameRect:
        Figure(TPlotOpKind::Frame, row, 2, true);
        break;
    case PC::FillRect:
        Figure(TPlotOpKind::Fill, row, 2, true);
        break;
    case PC::PlotEllipse:
        Figure(TPlotOpKind::Ellipse, row, 2, flag(5));
        break;
    case PC::PlotArc:
        Figure(TPlotOpKind::Arc, row, 4, true);
        break;
    case PC::PlotChord:
        Figure(TPlotOpKind::Chord, row, 4, flag(9));
        break;
    case PC::PlotPie:
        Figure(TPlotOpKind::Pie, row, 4, flag(9));
        break;
    case PC::PlotRect:
        Figure(TPlotOpKind::Rectangle, row, 2, flag(5));
        break;
    case PC::PenColor:
    case PC::BrushColor:
    case PC::ClearColor:
    case PC::BorderColor:
    case PC::FontColor: {
        uint32_t color = 0;
        if (!ReadColor(row, color)) {
            ReportRow(command->Name, at);
            break;
        }
        if (command->Code == PC::PenColor) c_.Pen.Color = color;
        if (command->Code == PC::BrushColor) c_.Brush.Color = color;
        if (command->Code == PC::ClearColor) c_.CurrentClearColor = color;
        if (command->Code == PC::FontColor) c_.Font.Color = color;
        if (command->Code == PC::BorderColor) {
            c_.CurrentBorderColor = color;
            // The new border colour shows at once when the border is on.
            if (borderOn_ != 0) DrawBorder(true);
        }
        break;
    }
    case PC::PenWidth:
        c_.Pen.Width = std::clamp(row.Int(1), 0, PlotCoordLimit);
        break;
    case PC::PenStyle:
        c_.Pen.Style = row.Int(1);
        break;
    case PC::PenMode:
        c_.Pen.Mode = row.Int(1);
        break;
    case PC::BrushStyle:
        c_.Brush.Style = row.Int(1);
        break;
    case PC::PolyBezier: {
        TPlotOp op = Op(TPlotOpKind::Bezier);
        // The curve starts at the current pen position and ends at its last mapped point, where
        // the pen stays.
        op.Points.push_back(c_.PenPos);
        if (!MapPoints(row, 1, 3, op.Points)) break;
        c_.PenPos = op.Points[3];
        Emit(std::move(op));
        break;
    }
    case PC::PlotPolygon:
        index = Polygon(rows, at);
        break;
    case PC::KeepPolygon:
        // Only a KeepPolygon with no PlotPolygon before it reaches here; it is reported, and the
        // drawing goes on.
        ReportRow(command->Name, at);
        break;
    case PC::RoundRect: {
        TPlotOp op = Op(TPlotOpKind::RoundRect);
        if (!MapPoints(row, 1, 2, op.Points)) break;
        if (absPosition_) {
            // In pixel mode the corner sizes are pixels as given. Otherwise a rectangle 100 pixels
            // wide with 0.2 gets corners of 20.
            op.Size = {ClampCoord(row.Int(5)), ClampCoord(row.Int(6))};
        } else {
            // Both corner sizes are fractions of the rectangle's width.
            const float w = float(op.Points[1].X - op.Points[0].X);
            const auto cw = PixelOf(static_cast<float>(row.Real(5)) * w);
            const auto ch = PixelOf(static_cast<float>(row.Real(6)) * w);
            if (!cw || !ch) break;
            op.Size = {*cw, *ch};
        }
        // The round rectangle is filled only when element 7 is given.
        Emit(std::move(op), !row.Holds(7));
        break;
    }
    case PC::PlotArrow:
    case PC::PlotDblArrow:
        Arrow(row, command->Code == PC::PlotDblArrow);
        break;
    case PC::PlotText: {
        TPlotOp op = Op(TPlotOpKind::Text);
        if (!MapPoints(row, 1, 1, op.Points)) break;
        op.Font = c_.Font;
        op.Text = row.Text(3);
        // A clear brush gives the text a transparent background.
        Emit(std::move(op), true);
        break;
    }
    case PC::FontSize:
        c_.Font.Size = row.Int(1);
        break;
    case PC::FontStyle:
        // Only the four style bits are kept.
        c_.Font.Style = static_cast<uint8_t>(row.Int(1) & 15);
        break;
    case PC::FontName:
        c_.Font.Name = row.Text(1);
        break;
    case PC::PlotRange:
        SetRange(row);
        break;
    case PC::AbsPosition:
        absPosition_ = row.Real(1) > 0;
        break;
    case PC::AbsColor:
        absColor_ = row.Real(1) > 0;
        break;
    case PC::PlotBorder:
        // The area is recomputed because the border changes the inset.
        DrawBorder(row.Real(1) != 0);
        ComputeArea();
        break;
    default:
        break;
    }
    return true;
}

bool TInterpreter::Run(const TNumber* value) {
    // Every drawing starts with a fresh area, a border and a white brush. The pen, font, pen
    // position and colours carry over from the canvas.
    ComputeArea();
    DrawBorder(true);
    c_.Brush.Color = 0xFFFFFF;
    if (value == nullptr) return true;

    // The rows: a one-dimensional field is a single row; deeper fields are no plot array.
    std::vector<TRow> rows;
    if (!value->Has(nkField)) return true;
    const int depth = value->Depth();
    // A one-dimensional field is the single row itself; otherwise each item is a row.
    if (depth == 1) {
        rows.emplace_back(*value);
    } else {
        for (const auto& item : value->Items)
            rows.emplace_back(*item);
    }
    for (const TRow& row : rows)
        for (int i = 0; i < row.Length(); ++i)
            if (row.At(i) != nullptr && row.At(i)->Has(nkField)) {
                // The border is already drawn, but no row runs.
                SetErrorCode(ErrInvalidPlotArray);
                return false;
            }

    AutoRange(rows);
    for (size_t i = 0; i < rows.size();)
        if (!Execute(rows, i)) return false;
    return true;
}

} // namespace

void TPlotCanvas::Add(TPlotOp op) {
    if (op.Kind == TPlotOpKind::Clear) {
        // A clear makes everything drawn before it irrelevant, so replay starts at the clear.
        Ops.clear();
        ++Generation;
    }
    Ops.push_back(std::move(op));
}

void TPlotCanvas::Clear(uint32_t color) {
    TPlotOp op;
    op.Kind = TPlotOpKind::Clear;
    op.Size = {Width, Height};
    // Only the operation gets the colour; the canvas brush stays as it is.
    op.Brush = {color, bsSolid};
    Add(std::move(op));
}

bool DrawPlotArray(TPlotCanvas& canvas, const TNumber* value) {
    // A new interpreter per call, so the range, the pixel and colour modes and the border state
    // start afresh; only the canvas keeps state.
    return TInterpreter(canvas).Run(value);
}

std::string PlotDataError(const std::string& command, int row) {
    // "PlotSize" at row 3 gives "Error in plot data field:   command: PlotSize;   index:3".
    return "Error in plot data field:   command: " + command + ";   index:" + std::to_string(row);
}

std::string DumpPlotOp(const TPlotOp& op) {
    // Indexed by TPlotOpKind, in its declared order.
    static constexpr const char* Names[] = {"clear",  "resize",  "frame",     "fill",  "line",
                                            "rect",   "ellipse", "arc",       "chord", "pie",
                                            "bezier", "polygon", "roundrect", "text"};
    char buf[96];
    std::string s = Names[static_cast<size_t>(op.Kind)];
    for (const TPlotPoint& p : op.Points)
        s += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
    // Only these kinds use Size, and only Text uses Font and Text.
    if (op.Kind == TPlotOpKind::Clear || op.Kind == TPlotOpKind::Resize ||
        op.Kind == TPlotOpKind::RoundRect)
        s += " size " + std::to_string(op.Size.X) + "x" + std::to_string(op.Size.Y);
    std::snprintf(buf, sizeof buf, " pen %06X/%d/%d/%d brush %06X/%d", op.Pen.Color, op.Pen.Width,
                  op.Pen.Style, op.Pen.Mode, op.Brush.Color, op.Brush.Style);
    s += buf;
    if (op.Kind == TPlotOpKind::Text) {
        std::snprintf(buf, sizeof buf, " font %s/%d/%d/%06X", op.Font.Name.c_str(), op.Font.Size,
                      op.Font.Style, op.Font.Color);
        s += buf;
        s += " \"" + op.Text + "\"";
    }
    return s;
}

std::string DumpPlotOps(const std::vector<TPlotOp>& ops) {
    std::string s;
    for (const TPlotOp& op : ops)
        s += DumpPlotOp(op) + "\n";
    return s;
}

} // namespace quorbel
