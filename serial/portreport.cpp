/*
 * Builds the translated message lines about ports and returns them as text, without showing or
 * storing anything. openFailedLine picks a reason and wraps it in a common sentence, but hands a
 * missing permission to noPermissionLine, whose text is already complete.
 */
#include "serial/portreport.h"

#include <QCoreApplication>

QString portLostLine(const QString& device, SerialLibrary::Loss why) {
    switch (why) {
    // Leaves the switch for the general disconnection text at the end, which also covers a value
    // outside the listed cases.
    case SerialLibrary::Loss::DeviceGone:
        break;
    case SerialLibrary::Loss::ConnectTimedOut:
        return QCoreApplication::translate("PortReport", "连接超时: ") + device;
    case SerialLibrary::Loss::ConnectionRefused:
        return QCoreApplication::translate("PortReport", "连接被拒绝: ") + device;
    case SerialLibrary::Loss::HostNotFound:
        return QCoreApplication::translate("PortReport", "找不到主机: ") + device;
    case SerialLibrary::Loss::HostUnreachable:
        return QCoreApplication::translate("PortReport", "无法连接: ") + device;
    case SerialLibrary::Loss::ConnectionDropped:
        return QCoreApplication::translate("PortReport", "网络连接已断开: ") + device;
    case SerialLibrary::Loss::NoComPortControl:
        return QCoreApplication::translate("PortReport", "设备服务器不支持 RFC 2217: ") + device;
    }
    return QCoreApplication::translate("PortReport", "串口已断开: ") + device;
}

QString fixedRateLine(const QString& device) {
    return QCoreApplication::translate(
               "PortReport", "%1 为透明 TCP 连接: 波特率由设备服务器设定, 所选波特率不起作用")
        .arg(device);
}

QString noPermissionLine(const QStringList& devices) {
    return QCoreApplication::translate("PortReport",
                                       "无权限打开 %1: 请将当前用户加入 dialout 组后重新登录")
        .arg(devices.join(QStringLiteral(", ")));
}

QString openFailedLine(int port, SerialLibrary::Result why, const QString& device, int baud) {
    // Without a device the text falls back to the number, so port 7 is named COM7.
    const QString named = device.isEmpty() ? QStringLiteral("COM%1").arg(port) : device;
    QString reason;
    switch (why) {
    case SerialLibrary::NoPermission:
        return noPermissionLine({named});
    case SerialLibrary::NoDevice:
        // An empty device means that the number leads nowhere; otherwise it has a path, but the
        // device is not there.
        reason = device.isEmpty()
                     ? QCoreApplication::translate("PortReport", "没有这个串口")
                     : QCoreApplication::translate("PortReport", "设备 %1 不存在").arg(device);
        break;
    case SerialLibrary::Busy:
        reason = QCoreApplication::translate("PortReport", "%1 已被其他程序占用").arg(named);
        break;
    case SerialLibrary::RateRefused:
        reason = QCoreApplication::translate("PortReport", "不支持波特率 %1").arg(baud);
        break;
    case SerialLibrary::NotSerialLine:
        reason = QCoreApplication::translate("PortReport", "%1 不是串口").arg(named);
        break;
    default:
        reason = QCoreApplication::translate("PortReport", "%1 无法打开或设置").arg(named);
        break;
    }
    // The reason goes in last, so a percent sign and digit in a device name are not taken for a
    // placeholder here. Port 7 with the refused rate 12345 gives "打开 COM7 失败: 不支持波特率 12345".
    return QCoreApplication::translate("PortReport", "打开 COM%1 失败: %2").arg(port).arg(reason);
}
