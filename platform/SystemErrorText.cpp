/*
 * Turns an errno value into a fixed Chinese reason for a failed file operation.
 */
#include "SystemErrorText.h"

#include <cerrno>

namespace bc {

QString systemErrorText(int err)
{
    const char* text = nullptr;
    switch (err) {
    case ENOENT: text = "文件夹或文件不存在"; break;
    case EACCES: text = "没有写入权限"; break;
    case EPERM: text = "不允许这样操作"; break;
    case EROFS: text = "磁盘是只读的"; break;
    case ENOSPC: text = "磁盘空间不足"; break;
    case EDQUOT: text = "超出了磁盘配额"; break;
    case EISDIR: text = "已有同名的文件夹"; break;
    case ENOTDIR: text = "路径中有一部分不是文件夹"; break;
    case ENAMETOOLONG: text = "文件名或路径太长"; break;
    case EEXIST: text = "文件已存在"; break;
    case EFBIG: text = "文件太大"; break;
    case EIO: text = "读写磁盘时出错"; break;
    // Per-process (EMFILE) and system-wide (ENFILE) limits get the same text.
    case EMFILE:
    case ENFILE: text = "打开的文件太多"; break;
    case EBUSY:
    case ETXTBSY: text = "文件正被使用"; break;
    case ELOOP: text = "路径中的链接太多"; break;
    case EINVAL: text = "文件名无效"; break;
    case EBADF: text = "文件没有打开"; break;
    case EXDEV: text = "不能跨磁盘改名"; break;
    default: break;
    }
    if (text)
        return QString::fromUtf8(text);
    // Reached for any value without an entry, including 0, since errno constants are positive; 999
    // yields this text with %1 replaced by 999.
    return QStringLiteral("系统错误（代码 %1）").arg(err);
}

} // namespace bc
