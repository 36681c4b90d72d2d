#pragma once
// Everything that decides how one label looks, apart from the data and title
// texts that change per label. Each field bears the name of the main-window
// control that edits it and of the settings column that stores it; the
// table in LabelFields.h lists them once for everything that walks them.
//
// Numeric fields the user types stay texts: they are parsed when a label is
// rendered, and a text that is not a whole number fails that render.

#include <QString>
#include <array>
#include <iterator>

namespace bc {

// The modes below are stored and listed by position: their numbers are the
// settings columns' values and the choice lists' indexes, and must not move.

// What is drawn under the symbol.
enum class TextMode : int {
    Library = 0,   // the barcode library's own text
    Custom = 1,    // the program's text in the chosen font, size and spacing
    None = 2,      // no text
};

// Where a text line sits across the label.
enum class Alignment : int {
    Centre = 0,
    Left = 1,
    Right = 2,
};

// Picture formats for saved labels: the first four are drawn here, the
// rest are written by the zint program.
enum class PicType : int {
    Png = 0,
    Jpg = 1,
    Bmp = 2,
    Gif = 3,
    Eps = 4,
    Svg = 5,
    Pcx = 6,
};

struct LabelSettings {
    // Code type and data
    int cb_codetype = 7;                 // index into the symbology table
    QString memo1 = QStringLiteral("6971234567895");

    // Image size in pixels
    QString edt_w = QStringLiteral("1200");
    QString edt_h = QStringLiteral("720");
    int cb_ratio = 0;                    // 0 follow the label paper, 1 custom

    // Blank border inside the image, pixels
    QString edt_top = QStringLiteral("10");
    QString edt_bot = QStringLiteral("10");
    QString edt_left = QStringLiteral("10");
    QString edt_right = QStringLiteral("10");

    // Title line
    bool cb_note = true;
    QString edt_note = QStringLiteral("商品名称：示例商品");
    QString cb_name = QStringLiteral("黑体");
    QString cb_size = QStringLiteral("30");   // the selected entry's text, points
    Alignment cb_align = Alignment::Centre;

    // Data text line
    TextMode cb_type = TextMode::Custom;
    QString cb_name1 = QStringLiteral("Arial");
    QString cb_size1 = QStringLiteral("50");
    Alignment cb_align1 = Alignment::Centre;
    int cmb_space = 1;                         // blanks after each character
    bool cb_hide_gs1 = false;
    bool cb_itf14_noborder = false;
    bool cb_code39_nostar = false;
    bool cb_nolimit = false;

    // Bar colour (kept in color.dll, not in the settings database)
    int tb_red = 0;
    int tb_green = 0;
    int tb_blue = 0;

    // Output format: a PicType position. It stays a number because the
    // file pipeline and the sheet pictures carry it as a list position.
    int cb_pic_type = int(PicType::Png);

    // Line spacings edt_s1 .. edt_s8: three above the title, one between
    // title and symbol, one between symbol and text, three below the text.
    std::array<QString, 8> edt_s = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                    QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                    QStringLiteral("0"), QStringLiteral("0")};
};

// Entries of the choice lists, in list order.
inline constexpr const char* kRatioEntries[] = {"按打印纸比例", "自定义"};
inline constexpr const char* kAlignEntries[] = {"居中", "左对齐", "右对齐"};
inline constexpr const char* kTextModeEntries[] = {"默认", "自定义", "不显示"};
inline constexpr const char* kPicTypeEntries[] = {"PNG", "JPG", "BMP", "GIF", "EPS", "SVG", "PCX"};
inline constexpr int kPicTypeCount = 7;
static_assert(std::size(kAlignEntries) == size_t(Alignment::Right) + 1);
static_assert(std::size(kTextModeEntries) == size_t(TextMode::None) + 1);
static_assert(std::size(kPicTypeEntries) == size_t(kPicTypeCount) && kPicTypeCount == int(PicType::Pcx) + 1);
inline constexpr int kFontSizeMax = 500;    // size lists hold "1" .. "500"
inline constexpr int kSpaceMax = 40;        // spacing list holds "0" .. "40"
inline constexpr const char* kTitleFontExtra = "黑体";   // appended after the installed families
inline constexpr const char* kDataFontExtra = "Arial";

inline bool isVectorPicType(int picType)
{
    return picType >= int(PicType::Eps) && picType <= int(PicType::Pcx);
}

// What an empty image width / height field becomes when a label is made (a
// preview, a save, a batch run, barcode-cli).
inline constexpr char kImageWidthWhenEmpty[] = "500";
inline constexpr char kImageHeightWhenEmpty[] = "200";

} // namespace bc
