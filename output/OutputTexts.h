#pragma once
// What the label pipeline says to the user of its own.

namespace bc::output_text {
// A host without a printer strip or sheet (the command line's image batch)
// refuses printing and sheet runs with this.
inline constexpr char kPrintingNotAvailable[] = "这里不能打印或拼版，只能生成单个图片。";
} // namespace bc::output_text
