/*
 * Checks what kind of file a path leads to without opening it, and turns error numbers into text
 * for the operator. The two functions work independently but share the translation context
 * "RegularFile".
 */
#include "platform/regularfile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

std::optional<QString> notRegularFileReason(const QString& path) {
    // Filled by stat() and not lstat(), so a link to a folder is reported as a folder.
    struct stat status {};
    // What cannot be looked at (nothing there yet, a folder on the way that may not be
    // entered) is left to the opening, which names the reason.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // The mode also carries the permission bits, which must be masked off before comparing: octal
    // 100644 becomes 100000, a regular file.
    const mode_t type = status.st_mode & S_IFMT;
    switch (type) {
    case S_IFREG:
        return std::nullopt;
    case S_IFDIR:
        return QCoreApplication::translate("RegularFile", "是一个目录");
    case S_IFIFO:
        return QCoreApplication::translate("RegularFile", "是一个管道, 不是普通文件");
    case S_IFCHR:
    case S_IFBLK:
        return QCoreApplication::translate("RegularFile", "是一个设备, 不是普通文件");
    // A socket, for example, ends here.
    default:
        return QCoreApplication::translate("RegularFile", "不是普通文件");
    }
}

// Takes the number as an argument and does not read errno, which later calls may overwrite;
// callers should save it right after the failure.
QString systemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return QCoreApplication::translate("RegularFile", "磁盘已满");
    case EDQUOT:
        return QCoreApplication::translate("RegularFile", "超出磁盘配额");
    case EFBIG:
        return QCoreApplication::translate("RegularFile", "文件超过允许的大小");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("RegularFile", "没有权限");
    case EROFS:
        return QCoreApplication::translate("RegularFile", "文件系统是只读的");
    case ENOENT:
        return QCoreApplication::translate("RegularFile", "文件或目录不存在");
    case ENOTDIR:
        return QCoreApplication::translate("RegularFile", "路径中有一项不是目录");
    case EISDIR:
        return QCoreApplication::translate("RegularFile", "是一个目录");
    case EIO:
        return QCoreApplication::translate("RegularFile", "磁盘读写错误");
    case ESTALE:
    case ENXIO:
    case ENODEV:
        return QCoreApplication::translate("RegularFile", "文件所在的设备已不可用");
    // Errors without wording of their own keep their number beside the system's description, so
    // they can still be told apart.
    default:
        return QCoreApplication::translate("RegularFile", "系统错误 %1 (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}
