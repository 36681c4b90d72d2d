#pragma once
// Everything that decides how one label looks, apart from the data and title
// texts that change per label. Each field bears the name of the main-window
// control that edits it and of the settings column that stores it.
//
// Numeric fields the user types stay texts: they are parsed when a label is
// rendered, and a text that is not a whole number fails that render.

#include <QString>
#include <array>

namespace bc {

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
    int cb_align = 0;                          // 0 centre, 1 left, 2 right

    // Data text line
    int cb_type = 1;                           // 0 library text, 1 custom, 2 none
    QString cb_name1 = QStringLiteral("Arial");
    QString cb_size1 = QStringLiteral("50");
    int cb_align1 = 0;
    int cmb_space = 1;                         // blanks after each character
    bool cb_hide_gs1 = false;
    bool cb_itf14_noborder = false;
    bool cb_code39_nostar = false;
    bool cb_nolimit = false;

    // Bar colour (kept in color.dll, not in the settings database)
    int tb_red = 0;
    int tb_green = 0;
    int tb_blue = 0;

    // Output format: 0 PNG, 1 JPG, 2 BMP, 3 GIF, 4 EPS, 5 SVG, 6 PCX
    int cb_pic_type = 0;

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
inline constexpr int kFontSizeMax = 500;    // size lists hold "1" .. "500"
inline constexpr int kSpaceMax = 40;        // spacing list holds "0" .. "40"
inline constexpr const char* kTitleFontExtra = "黑体";   // appended after the installed families
inline constexpr const char* kDataFontExtra = "Arial";

inline bool isVectorPicType(int picType) { return picType >= 4 && picType <= 6; }

// What an empty image width / height field becomes when a label is made (a
// preview, a save, a batch run, barcode-cli).
inline constexpr char kImageWidthWhenEmpty[] = "500";
inline constexpr char kImageHeightWhenEmpty[] = "200";

} // namespace bc
