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
// The spooler did not take the job; %2 is why, one of the three below.
inline constexpr const char* kSpoolerUnreachable = "%2，标签没有打印（打印机“%1”）";
// Why the spooler was not asked, each naming it by its server (a socket
// path, or a host and port): nobody took the connection; the spooler took
// it but gave no answer in time (frozen), %1 the wait in seconds; the
// connection broke off during the exchange.
inline constexpr const char* kSpoolerNotReached = "无法连接打印服务（%1）";
inline constexpr const char* kSpoolerSilent = "打印服务（%2）%1 秒没有应答";
inline constexpr const char* kSpoolerConnectionLost = "与打印服务（%1）的连接中断了";
// The printer list could not be asked; %1 is why, as above.
inline constexpr const char* kSpoolerUnreachableForList = "%1，无法列出打印机。";
// The printer feeds no paper that holds the strip or sheet: %2 the paper's
// width (or length) in millimetres, %3 the printer's largest.
inline constexpr const char* kPaperTooWide = "打印纸宽 %2 毫米，打印机“%1”最宽只能用 %3 毫米的纸，标签没有打印。";
inline constexpr const char* kPaperTooLong = "打印纸长 %2 毫米，打印机“%1”最长只能用 %3 毫米的纸，标签没有打印。";
// The page could not be prepared as a file; %2 is the reason.
inline constexpr const char* kPrintFileFailed = "无法生成打印文件，标签没有打印：%2（打印机“%1”）";
// A page size in the print settings is no number.
inline constexpr const char* kPageSizeNotANumber = "“%1” 不是有效的数字";

} // namespace bc::print_text
