#pragma once
// The main window's own texts: its caption, questions and messages. The
// validation, composer and settings texts live with their subsystems.

#include "BarcodeVersion.h"

namespace bc::main_text {

inline constexpr char kProductName[] = "条码标签打印软件";
inline constexpr char kVersion[] = "v" BARCODE_VERSION;

inline constexpr char kExitQuestion[] = "确认退出软件？";
// After "Yes" to the exit question when the stored settings could not be
// read at start-up: the exit leaves them as they are.
inline constexpr char kSettingsNotSaved[] =
    "启动时未能读取已保存的设置（config.mdb 可能正被其他程序使用），"
    "为免覆盖原有设置，本次退出不保存当前设置。";

// Save picture
inline constexpr char kSaveFailed[] = "出错了";
inline constexpr char kSaveDoneQuestion[] = "保存完成，是否打开查看？";

// Format text + this, when a vector format meets the custom data text.
inline constexpr char kVectorNoCustomText[] = " 图片不支持自定义源码格式";
// Format text + this, the title hint of the vector formats.
inline constexpr char kVectorNoTitle[] = " 格式图片不支持标题设置";

// Width hint: prefix + width + suffix.
inline constexpr char kSmallWidthPrefix[] = "宽度像素";
inline constexpr char kSmallWidthSuffix[] = "过小，条码打印时可能不清晰。";
inline constexpr int kSmallWidthLimit = 1200;

// The messages of a field that is no whole number, of a refused size and of
// a file that cannot be written come from the label pipeline (LabelOutput.h).

// English edition question (two lines).
inline constexpr char kEnglishQuestion[] = "下载并安装英文版？\nTo download and install the English version?";

} // namespace bc::main_text
