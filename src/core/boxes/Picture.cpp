/*
 * Holds the window-free decisions about picture and text boxes: which loader an image file name
 * selects, how new picture and text boxes are created and anchored, when a box counts as a text
 * box, which background colour text boxes use, and what "Paste to Box" should make from the
 * clipboard.
 */
#include "boxes/Picture.h"

#include <cctype>

namespace quorbel {

TImageLoader ImageLoaderFor(std::string_view fileName) {
    // Only the last three characters are compared, with no dot required: "a.bmp" (5 characters)
    // gives Bitmap and "xbmp" (4 characters) gives Ignored.
    if (fileName.size() <= 4) return TImageLoader::Ignored;
    std::string ending(fileName.substr(fileName.size() - 3));
    for (char& c : ending)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (ending == "BMP") return TImageLoader::Bitmap;
    if (ending == "JPG") return TImageLoader::Jpeg;
    return TImageLoader::Refused;
}

TObjBox& CreatePictureBox(TBoxList& list, TPicture picture, int width, int height) {
    TObjBox& box = list.CreateAndAnchor(bkPicture, 50, 50, width, height);
    box.Image = std::move(picture);
    // TextBoxState 2 marks a text box (see IsTextBox); a picture box gets 0.
    box.TextBoxState = 0;
    return box;
}

TObjBox& CreateTextBox(TBoxList& list, std::string rtf) {
    TObjBox& box = list.CreateAndAnchor(bkTextBox, 50, 50, TextBoxWidth, TextBoxHeight);
    box.Rtf = std::move(rtf);
    box.TextBoxState = 2;
    box.TextOptions = TTextBoxOptions{};
    return box;
}

bool IsTextBox(const TObjBox& box) {
    // A picture box whose TextBoxState is 2 also counts as a text box.
    return box.TextBoxState == 2 && (box.BoxKind == bkTextBox || box.BoxKind == bkPicture);
}

TObjBox* FirstEditedTextBox(const TBoxList& list) {
    // Returns the first bkTextBox in list order without checking its TextBoxState.
    for (const auto& b : list.Boxes())
        if (b->BoxKind == bkTextBox) return b.get();
    return nullptr;
}

uint32_t TextBoxBackground(const TEditText& page) {
    return page.ShowTextBoxes ? TextBoxShownColor : ColorWhite;
}

TPasteToBox PasteToBoxKind(bool hasBitmap, std::string_view text, std::string_view ownText) {
    if (hasBitmap) return TPasteToBox::Picture;
    // A text equal to ownText, the worksheet's own copy, makes nothing.
    if (text.empty() || text == ownText) return TPasteToBox::Nothing;
    return TPasteToBox::Text;
}

} // namespace quorbel
