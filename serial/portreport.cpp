#include "serial/portreport.h"

QString portLostLine(const QString& device) {
    return QStringLiteral("串口已断开: ") + device;
}

QString noPermissionLine(const QStringList& devices) {
    return QStringLiteral("无权限打开 %1: 请将当前用户加入 dialout 组后重新登录")
        .arg(devices.join(QStringLiteral(", ")));
}

QString openFailedLine(int port, SerialLibrary::Result why, const QString& device, int baud) {
    const QString named = device.isEmpty() ? QStringLiteral("COM%1").arg(port) : device;
    QString reason;
    switch (why) {
    case SerialLibrary::NoPermission:
        return noPermissionLine({named});
    case SerialLibrary::NoDevice:
        reason = device.isEmpty() ? QStringLiteral("没有这个串口")
                                  : QStringLiteral("设备 %1 不存在").arg(device);
        break;
    case SerialLibrary::Busy:
        reason = QStringLiteral("%1 已被其他程序占用").arg(named);
        break;
    case SerialLibrary::RateRefused:
        reason = QStringLiteral("不支持波特率 %1").arg(baud);
        break;
    case SerialLibrary::NotSerialLine:
        reason = QStringLiteral("%1 不是串口").arg(named);
        break;
    default:
        reason = QStringLiteral("%1 无法打开或设置").arg(named);
        break;
    }
    return QStringLiteral("打开 COM%1 失败: %2").arg(port).arg(reason);
}
