#pragma once
// What the print steps say to the user when a label does not reach paper.
// Each failure names the printer and says that the labels were not printed,
// so that a failed job is never taken for a printed one.

namespace bc::print_text {

// No printer installed at all.
inline constexpr const char* kNoPrinter = "没有找到打印机！";
// The printer chosen in the print settings is no longer installed.
inline constexpr const char* kPrinterGone = "找不到打印机“%1”，标签没有打印。请在“打印设置”里重新选择打印机。";
// The queue is stopped (paused): a job would wait there unseen.
inline constexpr const char* kPrinterPaused = "打印机“%1”已暂停，标签没有打印。";
// The spooler refused the document; %2 is its own reason.
inline constexpr const char* kPrinterRefused = "打印机“%1”没有接受打印任务，标签没有打印：%2";
// The spooler cannot be reached; %2 is the reason the system gives.
inline constexpr const char* kSpoolerUnreachable = "无法连接打印服务，标签没有打印：%2（打印机“%1”）";
// The page could not be prepared as a file; %2 is the reason.
inline constexpr const char* kPrintFileFailed = "无法生成打印文件，标签没有打印：%2（打印机“%1”）";
// A page size in the print settings is no number.
inline constexpr const char* kPageSizeNotANumber = "“%1” 不是有效的数字";

} // namespace bc::print_text
