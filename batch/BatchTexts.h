#pragma once
// What the batch run and its sources say to the user.

#include "OutputTexts.h"

namespace bc::batch_text {
// Said by the pipeline too; one text.
using output_text::kPrintingNotAvailable;

inline constexpr char kNoSourceChosen[] = "无法生成条形码，请先选择文件。";
inline constexpr char kSheetTooFewRows[] =
    "无法生成条形码，请检查Excel文件。\nExcel的第一页，第一列为条形码内容，不能空，中间不能有空行。";
inline constexpr char kGenericFailure[] = "出错了";
inline constexpr char kCancelled[] = "成功取消。";
inline constexpr char kPrintDone[] = "打印完成，已经发送到默认打印机。";
// Count + this.
inline constexpr char kAllDoneQuestion[] = " 个全部完成，是否打开文件夹查看？";
// Count + this, where nobody can answer the question (barcode-cli).
inline constexpr char kAllDoneStatement[] = " 个全部完成。";
// The problem noted for the record whose data turned EAN-13 into CODE-128.
inline constexpr char kSwitchedToCode128[] = "EAN-13 无法容纳此数据，从这条记录起改用 CODE-128";
inline constexpr char kDefaultFolderMissing[] = "默认文件夹不存在，请重新设置";
inline constexpr char kCannotCreateFolder[] = "无法建立文件夹 %1";
inline constexpr char kChooseFolderCaption[] = "选择要存放条码的文件夹";
// The name warning: prefix + name + suffix, then two more lines.
inline constexpr char kBadNamePrefix[] = "文件名 ";
inline constexpr char kBadNameSuffix[] = " 不符合Windows规则";
inline constexpr char kBadNameLine2[] = "不能包含下列任何字符：";
inline constexpr char kBadNameLine3[] = "\\ / : * ? \" < > |";
// Progress text of a spreadsheet run: "3 / 100" + this.
inline constexpr char kRowsSuffix[] = " 行";
inline constexpr char kA4NoVector[] =
    "A4版拼图不支持矢量图，请选择PNG JPG GIF BMP，默认保存为PNG格式。\n"
    "或者在打印设置里，选择非A4版格式，批量生成单个的矢量图条码。";
inline constexpr char kEan13StartTooLong[] =
    "EAN13(国家商品码)只需要输入12位数字，第13位是自动校验码，无需输入。";
// A record without data: its label has no symbol (the run and the check).
inline constexpr char kEmptyData[] = "数据为空，这一条不会有条码";
// Data the label does not carry as given, then the code it does carry.
inline constexpr char kDataCut[] = "数据超长，多出的数字不会编码；标签上将是 ";
inline constexpr char kDataPadded[] = "数据位数不足，前面补 0；标签上将是 ";
// A picture name the run cannot save under: that record's picture is left
// out and the run goes on.
inline constexpr char kEmptyName[] = "图片名为空，这一条不保存图片，其余照常制作";
// %1 bytes of the name, %2 the most the file system takes.
inline constexpr char kNameTooLong[] = "图片名太长（%1 字节），最多 %2 字节，这一条不保存图片，其余照常制作";
// A record's problem as a host without a window says it: %1 the record
// number, %2 its picture name, %3 what is wrong.
inline constexpr char kRecordProblem[] = "第 %1 条（图片名“%2”）：%3";
} // namespace bc::batch_text
