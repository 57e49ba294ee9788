#pragma once
// Picture boxes and text boxes: the parts that need no window. A picture box shows a bitmap
// or JPEG picture kept as it was loaded; a text box keeps its rich text (Rtf.h) and is shown
// as an editor while it is edited and as a picture of its text otherwise, which the window
// draws.

#include <cstdint>
#include <string>
#include <string_view>

#include "boxes/ObjectBoxes.h"

namespace quorbel {

constexpr const char* ImageLoadError = "Image Load Error";
constexpr const char* NewTextBoxText = "NEW TEXT BOX";
constexpr const char* TextBoxTooLargeText = "Reduce the box or enlarge the window";
constexpr const char* TextBoxTooLargeCaption = "Text Box To Large";
constexpr int TextBoxWidth = 200;
constexpr int TextBoxHeight = 120;
// Text boxes while "Show Text Box" is on (0x00BBGGRR), and while one is edited.
constexpr uint32_t TextBoxShownColor = 0xCFFFCF;
constexpr uint32_t TextBoxEditColor = 0xFFFF00;

// The loader an image file asks for: its last three characters, upper-cased, decide. Names of
// four characters or fewer are ignored; other endings are refused with ImageLoadError.
enum class TImageLoader : uint8_t { Ignored, Bitmap, Jpeg, Refused };
TImageLoader ImageLoaderFor(std::string_view fileName);

// A picture box at (50, 50) of the picture's size, with the picture menu.
TObjBox& CreatePictureBox(TBoxList& list, TPicture picture, int width, int height);

// A text box at (50, 50), 200 x 120, being edited, with its rich text.
TObjBox& CreateTextBox(TBoxList& list, std::string rtf);
bool IsTextBox(const TObjBox& box);
// The first text box in list order that is being edited ("Text Box to Image").
TObjBox* FirstEditedTextBox(const TBoxList& list);
// The background of text boxes shown as pictures.
uint32_t TextBoxBackground(const TEditText& page);

// "Paste to Box": a bitmap makes a picture box (also when the clipboard holds nothing else);
// otherwise a text that the worksheet's own copy did not put there makes a text box.
enum class TPasteToBox : uint8_t { Picture, Text, Nothing };
TPasteToBox PasteToBoxKind(bool hasBitmap, std::string_view text, std::string_view ownText);

} // namespace quorbel
