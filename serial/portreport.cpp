#include "serial/portreport.h"

QString portLostLine(const QString& device, SerialLibrary::Loss why) {
    switch (why) {
    case SerialLibrary::Loss::DeviceGone:
        break;
    case SerialLibrary::Loss::ConnectTimedOut:
        return QStringLiteral("连接超时: ") + device;
    case SerialLibrary::Loss::ConnectionRefused:
        return QStringLiteral("连接被拒绝: ") + device;
    case SerialLibrary::Loss::HostNotFound:
        return QStringLiteral("找不到主机: ") + device;
    case SerialLibrary::Loss::HostUnreachable:
        return QStringLiteral("无法连接: ") + device;
    case SerialLibrary::Loss::ConnectionDropped:
        return QStringLiteral("网络连接已断开: ") + device;
    case SerialLibrary::Loss::NoComPortControl:
        return QStringLiteral("设备服务器不支持 RFC 2217: ") + device;
    }
    return QStringLiteral("串口已断开: ") + device;
}

QString fixedRateLine(const QString& device) {
    return QStringLiteral("%1 为透明 TCP 连接: 波特率由设备服务器设定, 所选波特率不起作用")
        .arg(device);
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
