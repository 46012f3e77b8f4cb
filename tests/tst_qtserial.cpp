#include "serial/qtseriallibrary.h"

#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The serial layer over Qt SerialPort on a real pseudo-terminal.
class tst_qtserial : public QObject {
    Q_OBJECT
private slots:
    void heldPortIsBusyNotDenied_data();
    void heldPortIsBusyNotDenied();
};

void tst_qtserial::heldPortIsBusyNotDenied_data() {
    QTest::addColumn<bool>("pinnedThroughLink");
    QTest::newRow("pinned as the device") << false;
    QTest::newRow("pinned through a link") << true;
}

// Another program holds the device by its lock file alone, under the device's own name, as a
// terminal program does; Qt reports that lock as a permission error. A pin through a link (what
// /dev/serial/by-id/ offers) must meet the same lock.
void tst_qtserial::heldPortIsBusyNotDenied() {
    QFETCH(bool, pinnedThroughLink);
    int master = -1;
    int slave = -1;
    char name[128] = {};
    QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
    ::close(slave);
    const QString device = QString::fromLocal8Bit(name);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("usb-Example_RS485-if00-port0"));
    QVERIFY(QFile::link(device, link));
    QSerialPort holder(device);
    QVERIFY(holder.open(QIODevice::ReadWrite));
    // Without its exclusive mode, which would keep out any other user but root, only the lock
    // file stands between the holder and us.
    QVERIFY(::ioctl(int(holder.handle()), TIOCNXCL) == 0);

    QtSerialLibrary library(
        PortMap({{1, pinnedThroughLink ? link : device}}, [] { return QStringList{}; }));
    QCOMPARE(library.sio_open(1), int(QtSerialLibrary::Busy));
    QVERIFY(library.deniedDevices().isEmpty());

    holder.close();
    QCOMPARE(library.sio_open(1), int(QtSerialLibrary::Ok));
    library.sio_close(1);
    ::close(master);
}

QTEST_MAIN(tst_qtserial)
#include "tst_qtserial.moc"
