#include "serial/qtseriallibrary.h"

#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <pty.h>
#include <unistd.h>

// The serial layer over Qt SerialPort on a real pseudo-terminal.
class tst_qtserial : public QObject {
    Q_OBJECT
private slots:
    void heldPortIsBusyNotDenied();
};

// Another program's hold shows as Qt's lock file, named after the device's file name alone,
// which Qt reports as a permission error.
void tst_qtserial::heldPortIsBusyNotDenied() {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
    ::close(slave);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyQX40held%1").arg(::getpid()));
    QVERIFY(QFile::link(QString::fromLocal8Bit(name), link));
    QSerialPort holder(link);
    QVERIFY(holder.open(QIODevice::ReadWrite));

    QtSerialLibrary library(PortMap({{1, link}}, [] { return QStringList{}; }));
    QCOMPARE(library.sio_open(1), int(QtSerialLibrary::Busy));
    QVERIFY(library.deniedDevices().isEmpty());

    holder.close();
    QCOMPARE(library.sio_open(1), int(QtSerialLibrary::Ok));
    library.sio_close(1);
    ::close(master);
}

QTEST_MAIN(tst_qtserial)
#include "tst_qtserial.moc"
