#pragma once
// TGridObjectMenu: the context menu of one box as data. Every item that any kind of box may
// show has a slot, so a command can hide, enable or check an item of any box at any time; the
// window builds its pop-up from the slots.

#include <array>
#include <cstdint>
#include <string_view>

namespace quorbel {

// The slots in the order the items stand in the menu.
enum TMenuSlot : uint8_t {
    miReference,
    miChartSerie, // sub-menu "Line" ... "Bubble", radio items
    miOptions,    // sub-menu of chart options, check items
    miSettings,   // sub-menu "Legend", "Axes"
    miChartZoom,  // "—", "Chart Zoom", "—"
    miFont,
    miBackground,
    miTransparent,
    miSliderItems, // "Change Name", "—", "Select Start", "Select end"
    miSeparator1,
    miSendToBack,
    miBringToFront,
    miUndocked,
    miSeparator2,
    miVertical,
    miAngle,
    miSeparator3,
    miGridSync,
    miObjectSync,
    miNonSync,
    miSeparator4,
    miCopyBitmap,
    miCopyData,
    miPrint,
    miSeparator5,
    miDelete,
    MenuSlots
};

// Which menu a box gets: the rendered kinds and sliders share one layout, pictures have their
// own selection of the same slots.
enum class TMenuKind : uint8_t { Result, Chart, Plot, Slider, Picture };

struct TMenuItemState {
    bool Visible = false;
    bool Enabled = true;
    bool Checked = false;
    friend bool operator==(const TMenuItemState&, const TMenuItemState&) = default;
};

constexpr std::string_view MenuSeparator = "\x97"; // the em dash of Windows-1252

class TGridObjectMenu {
public:
    // Shows the items of the kind with their states at creation.
    void Build(TMenuKind kind);

    TMenuKind Kind() const { return kind_; }
    TMenuItemState& operator[](TMenuSlot slot) { return items_[slot]; }
    const TMenuItemState& operator[](TMenuSlot slot) const { return items_[slot]; }

    // Caption of a slot for this menu's kind; a separator slot answers MenuSeparator.
    std::string_view Caption(TMenuSlot slot) const;

    void Show(TMenuSlot slot, bool on) { items_[slot].Visible = on; }
    void Enable(TMenuSlot slot, bool on) { items_[slot].Enabled = on; }
    void Check(TMenuSlot slot, bool on) { items_[slot].Checked = on; }
    // Checks one of the three sync items and unchecks the other two.
    void CheckSync(uint8_t syncMode);

    // Chart boxes: the series kind (0 "Line" ... 7 "Bubble") and the option check marks.
    uint8_t ChartSerie = 0;
    uint8_t ChartOptions = 0;

private:
    TMenuKind kind_ = TMenuKind::Result;
    std::array<TMenuItemState, MenuSlots> items_{};
};

// Captions of the sub-menus.
constexpr std::array<std::string_view, 8> ChartSerieCaptions = {
    "Line", "Fast Line", "Area", "Point", "Bar", "Pie", "Arrow", "Bubble"};
constexpr std::array<std::string_view, 5> ChartOptionCaptions = {
    "Show Axis", "Draw 3D", "Show Marks", "Show Legends", "Use X/Y Positions"};
constexpr std::array<std::string_view, 2> SettingsCaptions = {"Legend", "Axes"};
constexpr std::array<std::string_view, 4> SliderItemCaptions = {"Change Name", "\x97",
                                                                "Select Start", "Select end"};

} // namespace quorbel
