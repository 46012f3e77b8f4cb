#include "app/frmmain.h"
#include "serial/ccomm.h"
#include "serial/qtseriallibrary.h"
#include "support/manualtime.h"
#include "support/ptyadapters.h"
#include "support/virtualtime.h"
#include "support/windowfixture.h"

#include <QComboBox>
#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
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
    void noSerialLineIsSaidSo_data();
    void noSerialLineIsSaidSo();
    void arrivalsAreTold();
    void portListFollowsAdapters();
    void savedSelectionOfAnAbsentPinnedAdapter_data();
    void savedSelectionOfAnAbsentPinnedAdapter();
};

void tst_qtserial::heldPortIsBusyNotDenied_data() {
    QTest::addColumn<bool>("pinnedThroughLink");
    QTest::newRow("pinned as the device") << false;
    QTest::newRow("pinned through a link") << true;
}

// Another program holds the device by its lock file alone, under the device's own name, as a
// terminal program does; Qt reports that lock as a permission error. The port does not open, and
// it is busy, not denied. A pin through a link (what /dev/serial/by-id/ offers) must meet the
// same lock.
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
    ManualTicks ticks;
    cComm comm(library, ticks);
    QCOMPARE(comm.OpenComm(1, 9600), cComm::OpenFailed);
    QCOMPARE(comm.OpenFailure(), SerialLibrary::Busy);
    QVERIFY(library.deniedDevices().isEmpty());

    holder.close();
    QCOMPARE(comm.OpenComm(1, 9600), cComm::Opened);
    comm.CloseComm();
    ::close(master);
}

void tst_qtserial::noSerialLineIsSaidSo_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("a regular file") << "file";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("the null device") << "/dev/null";
}

// A pin (or --device) naming something that is there but no serial line does not open, and the
// reason is that, not another program holding it.
void tst_qtserial::noSerialLineIsSaidSo() {
    QFETCH(QString, path);
    QTemporaryDir dir;
    if (path == "file") {
        path = dir.filePath(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (path == "folder") {
        path = dir.path();
    }
    QtSerialLibrary library(PortMap({{1, path}}, [] { return QStringList{}; }));
    ManualTicks ticks;
    cComm comm(library, ticks);
    QCOMPARE(comm.OpenComm(1, 9600), cComm::OpenFailed);
    QCOMPARE(comm.OpenFailure(), SerialLibrary::NotSerialLine);
    QVERIFY(library.deniedDevices().isEmpty());
}

// Bytes written to the other end are told of from the event loop, and so is the end going
// away; a read then gets the bytes, or reports the device gone.
void tst_qtserial::arrivalsAreTold() {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
    ::close(slave);
    QtSerialLibrary library(
        PortMap({{1, QString::fromLocal8Bit(name)}}, [] { return QStringList{}; }));
    QSignalSpy arrived(&library, &SerialLibrary::bytesArrived);
    QCOMPARE(library.sio_open(1), int(SerialLibrary::Ok));
    QCOMPARE(library.sio_ioctl(1, 12, 3), int(SerialLibrary::Ok));
    const QByteArray reply = QByteArray::fromHex("00030200EBC5CB");
    QCOMPARE(::write(master, reply.constData(), size_t(reply.size())), ssize_t(reply.size()));
    QTRY_VERIFY_WITH_TIMEOUT(!arrived.isEmpty(), 5000);
    QCOMPARE(arrived.first().value(0).toInt(), 1);
    char buffer[64] = {};
    QCOMPARE(library.sio_read(1, buffer, int(sizeof buffer)), int(reply.size()));
    QCOMPARE(QByteArray(buffer, int(reply.size())), reply);

    arrived.clear();
    ::close(master);
    QTRY_VERIFY_WITH_TIMEOUT(!arrived.isEmpty(), 5000);
    QCOMPARE(library.sio_read(1, buffer, int(sizeof buffer)), int(SerialLibrary::NoDevice));
    QCOMPARE(library.sio_close(1), int(SerialLibrary::Ok));
}

// The port list of the real window, opened as adapters come and go. The port map's clock stands
// still, so only the list's own rescan finds a new adapter.
void tst_qtserial::portListFollowsAdapters() {
    PtyAdapters adapters;
    QVERIFY(adapters.plug(QStringLiteral("ttyUSB1")));
    QVERIFY(adapters.plug(QStringLiteral("ttyUSB3")));
    // COM7 is pinned to an adapter that is not there yet.
    QtSerialLibrary library(PortMap(
        {{7, adapters.path(QStringLiteral("ttyPinned"))}},
        [&adapters] { return adapters.listed(); }, [] { return qint64(0); }));
    WindowOnSerialLayer window(library);
    QComboBox* ports = window.portList();
    const auto openList = [ports] {
        ports->showPopup();
        ports->hidePopup();
        QStringList entries;
        for (int i = 0; i < ports->count(); ++i)
            entries << ports->itemText(i) + u' ' + ports->itemData(i, Qt::ToolTipRole).toString();
        return entries;
    };
    const auto entry = [&adapters](int number, const char* name) {
        return QStringLiteral("COM%1 ").arg(number) + adapters.path(QLatin1String(name));
    };
    QCOMPARE(openList(), (QStringList{entry(1, "ttyUSB1"), entry(2, "ttyUSB3")}));
    ports->setCurrentIndex(1);

    // A new adapter takes the lowest free number, even though it sorts first.
    QVERIFY(adapters.plug(QStringLiteral("ttyUSB0")));
    QCOMPARE(openList(),
             (QStringList{entry(1, "ttyUSB1"), entry(2, "ttyUSB3"), entry(3, "ttyUSB0")}));
    QCOMPARE(ports->currentText(), QStringLiteral("COM2"));

    // One pulled out is left out, and its number stays its own.
    adapters.unplug(QStringLiteral("ttyUSB1"));
    QVERIFY(adapters.plug(QStringLiteral("ttyUSB2")));
    QCOMPARE(openList(),
             (QStringList{entry(2, "ttyUSB3"), entry(3, "ttyUSB0"), entry(4, "ttyUSB2")}));
    QCOMPARE(ports->currentText(), QStringLiteral("COM2"));

    // The pinned adapter comes: it has its own number.
    QVERIFY(adapters.plug(QStringLiteral("ttyPinned")));
    QCOMPARE(openList(), (QStringList{entry(2, "ttyUSB3"), entry(3, "ttyUSB0"), entry(4, "ttyUSB2"),
                                      entry(7, "ttyPinned")}));
    QVERIFY(window.messenger.shown.isEmpty());
}

void tst_qtserial::savedSelectionOfAnAbsentPinnedAdapter_data() {
    QTest::addColumn<bool>("deviceSaved");
    QTest::addColumn<bool>("pinnedPlugged");
    QTest::addColumn<QString>("selected");
    QTest::newRow("device saved, adapter absent") << true << false << "";
    QTest::newRow("device saved, adapter there") << true << true << "COM1";
    // An older file: its position, whatever it names now.
    QTest::newRow("position alone, adapter absent") << false << false << "COM2";
}

// COM1 is pinned to an adapter and was the last one opened; the machine's own serial line is
// COM2. With the adapter not plugged in, the saved position would name the machine's line: the
// saved device keeps the tool from selecting it, and the open button then opens nothing.
void tst_qtserial::savedSelectionOfAnAbsentPinnedAdapter() {
    QFETCH(bool, deviceSaved);
    QFETCH(bool, pinnedPlugged);
    QFETCH(QString, selected);
    PtyAdapters adapters;
    QVERIFY(adapters.plug(QStringLiteral("ttyS0")));
    if (pinnedPlugged)
        QVERIFY(adapters.plug(QStringLiteral("ttyPinned")));
    const QString pinned = adapters.path(QStringLiteral("ttyPinned"));
    QtSerialLibrary library(PortMap(
        {{1, pinned}}, [&adapters] { return adapters.listed(); }, [] { return qint64(0); }));
    QHash<QString, QString> saved{{QStringLiteral("Config/ComPort"), QStringLiteral("0")},
                                  {QStringLiteral("Config/Baudrate"), QStringLiteral("5")}};
    if (deviceSaved)
        saved.insert(QStringLiteral("Config/ComPortDevice"), pinned);
    WindowOnSerialLayer window(library, saved);
    QCOMPARE(window.portList()->currentText(), selected);

    QTest::mouseClick(window.window->findChild<QWidget*>(QStringLiteral("cmdOpenPort")),
                      Qt::LeftButton);
    QCOMPARE(window.window->oComm()->PortOpen(), !selected.isEmpty());
    // Nothing opened, nothing saved: the next start still means the pinned adapter.
    if (selected.isEmpty())
        QCOMPARE(window.settings()->value(QStringLiteral("Config/ComPortDevice")).toString(),
                 pinned);
}

QTEST_MAIN(tst_qtserial)
#include "tst_qtserial.moc"
