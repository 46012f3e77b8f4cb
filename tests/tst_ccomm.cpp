/*
 * Drives a cComm port object through opening, reading, silence detection, sending and closing, on
 * a scripted serial library whose clock moves when a test advances it, so times are exact to the
 * millisecond. A typical test builds a Line, opens a port, schedules bytes, advances the clock,
 * then counts signals and compares the stored bytes. OnReceive goes with bytes entering the store,
 * OnComm with more than 100 ms of silence after them, and GetData empties the store. Reading on
 * arrival and polling every 50 ms must yield the same bytes and as many announcements, though at
 * different moments.
 */
#include "serial/ccomm.h"
#include "serial/global.h"
#include "support/scriptedserial.h"
#include "support/virtualtime.h"

#include <QSignalSpy>
#include <QTest>

// Test data columns hold their values by meta type, so Reading needs this to be used in addColumn
// and QFETCH. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(cComm::Reading)

namespace {

using Reading = cComm::Reading;

// A port object on a scripted line with its timer, in virtual time.
struct Line {
    // The way of reading is set before InitObject, which gives the timer the interval that belongs
    // to it. A tickBase near a power of two lets a test carry the tick counter over that value.
    explicit Line(Reading reading = Reading::OnArrival, quint32 tickBase = 0)
        : clock(tickBase), serial(clock), timer(clock) {
        // Other port numbers, such as 2, 5 and 7, serve the tests as ports that cannot be opened.
        serial.addPorts({1, 3, 12});
        comm.setReading(reading);
        comm.InitObject(&timer);
    }
    // Declaration order matters: the clock is built first because the library and the timer take
    // it, and comm comes last, so it is destroyed while the objects handed to it still exist.
    VirtualClock clock;
    ScriptedSerialLibrary serial;
    VirtualTimer timer;
    cComm comm{serial, clock};
};

// Each way of reading, for the rules they share.
void bothReadings() {
    // The column name has to match the variable in QFETCH(Reading, reading) of the tests that use
    // these rows.
    QTest::addColumn<Reading>("reading");
    QTest::newRow("on arrival") << Reading::OnArrival;
    QTest::newRow("polled") << Reading::Polled;
}

} // namespace

// Qt Test runs the private slots in this order and calls a slot once for each row of the slot
// named like it with _data added. The tests build their objects locally, so none depends on what
// an earlier one left behind.
class tst_ccomm : public QObject {
    Q_OBJECT
private slots:
    void baudTable_data();
    void baudTable();
    void initObjectTakesTimer_data();
    void initObjectTakesTimer();
    void portList();
    void openCodes_data();
    void openCodes();
    void openWhileOpen();
    void failedOpenStopsPolling();
    void openLeavesTheSilenceTimerAlone();
    void deviceGoneClosesPort_data();
    void deviceGoneClosesPort();
    void lineSettings();
    void silenceStrictlyOverGap_data();
    void silenceStrictlyOverGap();
    void burstOverSeveralTicksAnnouncedOnce_data();
    void burstOverSeveralTicksAnnouncedOnce();
    void continuousStreamNeverAnnounced_data();
    void continuousStreamNeverAnnounced();
    void twoBurstsComeBackTogether_data();
    void twoBurstsComeBackTogether();
    void bytesBeforeCloseStillAnnounced_data();
    void bytesBeforeCloseStillAnnounced();
    void bytesKeptOverCloseAndOpen_data();
    void bytesKeptOverCloseAndOpen();
    void getDataWhenEmpty();
    void storeNeverOverflows_data();
    void storeNeverOverflows();
    void switchingTheWayOfReading();
    void writeTimeouts_data();
    void writeTimeouts();
    void writeTimeoutsWhenRateUnknown();
};

// A rate without a code gives -1. 43000 and 56000 are such rates, and openCodes relies on that for
// its result 3.
void tst_ccomm::baudTable_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("code");
    QTest::newRow("50") << 50 << 0;
    QTest::newRow("300") << 300 << 5;
    QTest::newRow("9600") << 9600 << 12;
    QTest::newRow("57600") << 57600 << 15;
    QTest::newRow("115200") << 115200 << 16;
    QTest::newRow("921600") << 921600 << 19;
    QTest::newRow("43000") << 43000 << -1;
    QTest::newRow("56000") << 56000 << -1;
    QTest::newRow("0") << 0 << -1;
}

void tst_ccomm::baudTable() {
    QFETCH(int, rate);
    QFETCH(int, code);
    QCOMPARE(Global::BaudToCode(rate), code);
}

// 101 ms is the first whole millisecond strictly over the 100 ms gap, so a single wake-up is
// enough to end a burst read on arrival. Polling needs its steady 50 ms instead.
void tst_ccomm::initObjectTakesTimer_data() {
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<int>("interval");
    QTest::newRow("on arrival") << Reading::OnArrival << 101;
    QTest::newRow("polled") << Reading::Polled << 50;
}

void tst_ccomm::initObjectTakesTimer() {
    QFETCH(Reading, reading);
    QFETCH(int, interval);
    VirtualClock clock;
    ScriptedSerialLibrary serial(clock);
    VirtualTimer timer(clock);
    // The timer is handed over running, so the check below proves that InitObject stops it and not
    // that it was idle anyway.
    timer.setEnabled(true);
    cComm comm(serial, clock);
    QCOMPARE(comm.reading(), Reading::OnArrival);
    comm.setReading(reading);
    comm.InitObject(&timer);
    QVERIFY(!timer.isEnabled());
    QCOMPARE(timer.interval(), interval);
}

// The list comes back as 100 entries with the found numbers in front and zeros behind, so the
// returned count, not the size of the vector, tells how many ports there are.
void tst_ccomm::portList() {
    Line line;
    QVector<qint32> ports;
    QCOMPARE(line.comm.GetComPortList(ports), 3);
    QCOMPARE(ports.size(), 100);
    QCOMPARE(ports.mid(0, 4), (QVector<qint32>{1, 3, 12, 0}));
    // The scan reaches port 100 and closes it too, although no such port exists on this line.
    QCOMPARE(line.serial.calls.count(QStringLiteral("close 100")), 1);
    QVERIFY(!line.comm.PortOpen());

    // The vector still holds 1, 3 and 12 from the first call, so a library without ports also
    // shows that old entries are overwritten with zeros.
    VirtualClock clock;
    ScriptedSerialLibrary none(clock);
    cComm empty(none, clock);
    QCOMPARE(empty.GetComPortList(ports), 0);
    QCOMPARE(ports, QVector<qint32>(100, 0));
}

// The code is OpenComm's result: 0 opened, 1 the open failed, 3 the rate has no code. Result 2,
// for a port already open, is checked in openWhileOpen. The failure column is what OpenFailure
// must say afterwards, and polling is whether the timer still runs.
void tst_ccomm::openCodes_data() {
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("failingResult");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("polling");
    QTest::addColumn<int>("failure");
    const int failed = SerialLibrary::Failed;
    QTest::newRow("opened") << 3 << 9600 << "" << 0 << 0 << true << 0;
    QTest::newRow("port 12") << 12 << 115200 << "" << 0 << 0 << true << 0;
    // Port 2 was not added to the line, whereas port 5 in the next row is denied by the test
    // itself, which is how the two failures are told apart.
    QTest::newRow("no such port") << 2 << 9600 << "" << 0 << 1 << false
                                  << int(SerialLibrary::NoDevice);
    QTest::newRow("no permission")
        << 5 << 9600 << "" << 0 << 1 << false << int(SerialLibrary::NoPermission);
    QTest::newRow("ioctl fails") << 3 << 9600 << "ioctl" << failed << 1 << false << failed;
    // Here the rate has a code but the device turns it down, so the result is 1 and polling stops.
    // A rate without a code gives 3 with the same failure value.
    QTest::newRow("device refuses the rate")
        << 3 << 9600 << "ioctl" << int(SerialLibrary::RateRefused) << 1 << false
        << int(SerialLibrary::RateRefused);
    QTest::newRow("DTR fails") << 3 << 9600 << "DTR" << failed << 1 << false << failed;
    // 7 is not a result the object knows, so it has to be reported as the general Failed.
    QTest::newRow("RTS fails, unknown result") << 3 << 9600 << "RTS" << 7 << 1 << false << failed;
    QTest::newRow("56000") << 3 << 56000 << "" << 0 << 3 << true << int(SerialLibrary::RateRefused);
    QTest::newRow("43000") << 3 << 43000 << "" << 0 << 3 << true << int(SerialLibrary::RateRefused);
}

// Opens once with a failure, then opens as the row says, and checks result, timer, library state
// and failure value together. A step that fails after the port was opened must leave the port
// closed in the library as well.
void tst_ccomm::openCodes() {
    QFETCH(int, port);
    QFETCH(int, rate);
    QFETCH(QString, failing);
    QFETCH(int, failingResult);
    QFETCH(int, code);
    QFETCH(bool, polling);
    QFETCH(int, failure);
    Line line(Reading::Polled);
    line.serial.denyPort(5);
    // A failure left from an earlier open is not reported for this one.
    QCOMPARE(line.comm.OpenComm(7, 9600), 1);
    // Polling was running before: a refused rate leaves it so, a failed open stops it.
    line.timer.setEnabled(true);
    if (!failing.isEmpty())
        line.serial.failCall(port, failing, failingResult);
    // Forgets the calls of the first open, so that the check for result 3 sees those of the second
    // alone.
    line.serial.calls.clear();
    QCOMPARE(line.comm.OpenComm(port, rate), code);
    QCOMPARE(line.comm.PortOpen(), code == 0);
    QCOMPARE(line.timer.isEnabled(), polling);
    QCOMPARE(line.serial.isOpen(port), code == 0);
    if (code == 3)
        QVERIFY(line.serial.calls.isEmpty());
    if (code == 0)
        QCOMPARE(line.serial.baud(port), rate);
    QCOMPARE(int(line.comm.OpenFailure()), failure);
    // From now on the object speaks of the port it was given, also after a refused rate.
    line.comm.CloseComm();
    // With result 3 the library was not called during the open, so this close is what shows that
    // the new port number was taken over.
    QCOMPARE(line.serial.calls.last(), QStringLiteral("close %1").arg(port));
}

// A second open has to be turned away before it changes anything: no library call, no timer start,
// and the first port keeps its rate. The close afterwards must go to port 1, not to the refused
// port 3.
void tst_ccomm::openWhileOpen() {
    Line line;
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    line.timer.setEnabled(false);
    line.serial.calls.clear();
    QCOMPARE(line.comm.OpenComm(3, 300), 2);
    QVERIFY(line.serial.calls.isEmpty());
    QVERIFY(!line.timer.isEnabled());
    QCOMPARE(line.serial.baud(1), 9600);
    line.comm.CloseComm();
    QVERIFY(!line.serial.isOpen(1));
    QVERIFY(!line.comm.PortOpen());
    // A close while nothing is open only repeats the library close.
    line.comm.CloseComm();
    QCOMPARE(line.serial.calls.last(), QStringLiteral("close 1"));
}

// Closing leaves the polling timer running, so that a burst already read can still end. The failed
// open is what stops it.
void tst_ccomm::failedOpenStopsPolling() {
    Line line(Reading::Polled);
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    line.comm.CloseComm();
    QVERIFY(line.timer.isEnabled());
    QCOMPARE(line.comm.OpenComm(5, 9600), 1);
    QVERIFY(!line.timer.isEnabled());
    QVERIFY(!line.serial.isOpen(5));
}

// Reading on arrival, an open wakes nothing, and a burst that came before a failed open still
// ends.
void tst_ccomm::openLeavesTheSilenceTimerAlone() {
    Line line;
    QSignalSpy announced(&line.comm, &cComm::OnComm);
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    QVERIFY(!line.timer.isEnabled());
    // These bytes start the silence timer at 10 ms. The port is closed at 20 and the failed open
    // follows at once, so the announcement due at 111 ms comes after both and is lost if either
    // stops the timer.
    line.serial.deliverAfter(1, 10, QByteArray::fromHex("AABB"));
    line.clock.advance(20);
    line.comm.CloseComm();
    QCOMPARE(line.comm.OpenComm(5, 9600), 1);
    line.clock.advance(200);
    QCOMPARE(announced.count(), 1);
    QVERIFY(!line.timer.isEnabled());
}

void tst_ccomm::deviceGoneClosesPort_data() {
    bothReadings();
}

void tst_ccomm::deviceGoneClosesPort() {
    QFETCH(Reading, reading);
    Line line(reading);
    QSignalSpy lost(&line.comm, &cComm::OnPortLost);
    QSignalSpy announced(&line.comm, &cComm::OnComm);
    QCOMPARE(line.comm.OpenComm(3, 9600), 0);
    line.serial.deliver(3, QByteArray::fromHex("AABB"));
    // Polled bytes are first read at the 50 ms tick. Were the device removed earlier, they would
    // not be in the store yet.
    line.clock.advance(50);
    line.serial.removePort(3);
    // The next tick, at 100 ms, is where polling notices that the device is gone.
    line.clock.advance(50);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(lost.first().value(0).toInt(), 3);
    QVERIFY(!line.comm.PortOpen());
    QVERIFY(!line.serial.isOpen(3));
    // The timer goes on as after a close: the burst before still ends, and is announced once.
    line.clock.advance(500);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(line.comm.GetData(), QByteArray::fromHex("AABB"));
}

void tst_ccomm::lineSettings() {
    Line line;
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    // 8-N-1 without flow control, DTR and RTS on.
    QCOMPARE(line.serial.lineMode, 3);
    QCOMPARE(line.serial.flowMode, 0);
    QCOMPARE(line.serial.dtr(1), 1);
    QCOMPARE(line.serial.rts(1), 1);
    // The timeout at rest. SendData puts another in force for the length of a write, see
    // writeTimeouts.
    QCOMPARE(line.serial.writeTimeout(1), 100);
}

void tst_ccomm::silenceStrictlyOverGap_data() {
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<quint32>("tickBase");
    // Bytes arrive at 10 ms. Exactly 100 ms of silence is not enough.
    QTest::addColumn<int>("readAt");
    // The last moment at which the silence is exactly 100 ms and nothing may be announced: 10 +
    // 100 = 110 on arrival, 50 + 100 = 150 polled.
    QTest::addColumn<int>("quietUntil");
    QTest::addColumn<int>("announcedAt");
    // Both high bases lie 64 ms below the value they cross, so the counter passes it between the
    // read and the announcement. Polled from 0xFFFFFFC0, the read falls at 0xFFFFFFF2 and the
    // announcement at 0x00000088; their 32-bit unsigned difference is still 150.
    const std::pair<const char*, quint32> counters[] = {
        {"", 0}, {", passing 2^31", 0x7FFFFFC0}, {", wrapping 2^32", 0xFFFFFFC0}};
    for (const auto& [name, tickBase] : counters) {
        // Read as they come, announced 100 ms and a little after.
        QTest::addRow("on arrival%s", name) << Reading::OnArrival << tickBase << 10 << 110 << 111;
        // Read at the 50 ms tick, announced at the first tick more than 100 ms after that.
        QTest::addRow("polled%s", name) << Reading::Polled << tickBase << 50 << 150 << 200;
    }
}

// Stops one millisecond before the read, at the read, at the end of the allowed silence and at the
// announcement, so a shift of one millisecond in the read or in the end of an arrival burst fails
// the test.
void tst_ccomm::silenceStrictlyOverGap() {
    QFETCH(Reading, reading);
    QFETCH(quint32, tickBase);
    QFETCH(int, readAt);
    QFETCH(int, quietUntil);
    QFETCH(int, announcedAt);
    Line line(reading, tickBase);
    QSignalSpy announced(&line.comm, &cComm::OnComm);
    QSignalSpy received(&line.comm, &cComm::OnReceive);
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    line.serial.deliverAfter(1, 10, QByteArray::fromHex("00030200EBC5CB"));
    line.clock.advance(readAt - 1);
    QCOMPARE(line.comm.DataLen(), 0);
    line.clock.advance(1);
    QCOMPARE(line.comm.DataLen(), 7);
    QCOMPARE(received.count(), 1);
    line.clock.advance(quietUntil - readAt);
    QCOMPARE(announced.count(), 0);
    line.clock.advance(announcedAt - quietUntil);
    QCOMPARE(announced.count(), 1);
    // Read on arrival, nothing wakes once the burst is over.
    QCOMPARE(line.timer.isEnabled(), reading == Reading::Polled);
    // Further silence must not announce the same burst again, even though its bytes are still in
    // the store.
    line.clock.advance(500);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(received.count(), 1);
    QCOMPARE(line.comm.GetData(), QByteArray::fromHex("00030200EBC5CB"));
    QCOMPARE(line.comm.DataLen(), 0);
}

void tst_ccomm::burstOverSeveralTicksAnnouncedOnce_data() {
    bothReadings();
}

void tst_ccomm::burstOverSeveralTicksAnnouncedOnce() {
    QFETCH(Reading, reading);
    Line line(reading);
    QSignalSpy announced(&line.comm, &cComm::OnComm);
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    // Arrivals at 40, 100, 160, 220 and 280 ms, three bytes each. The 60 ms gaps stay under the
    // limit, so they count as one burst of 15 bytes.
    for (int i = 0; i < 5; ++i)
        line.serial.deliverAfter(1, 40 + i * 60, QByteArray(3, char(i)));
    line.clock.advance(1000);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(line.comm.DataLen(), 15);
}

void tst_ccomm::continuousStreamNeverAnnounced_data() {
    bothReadings();
}

void tst_ccomm::continuousStreamNeverAnnounced() {
    QFETCH(Reading, reading);
    Line line(reading);
    QSignalSpy announced(&line.comm, &cComm::OnComm);
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    // The last byte arrives at 10 + 99 * 90 = 8920 ms, so at 9000 ms the line has been quiet for
    // just 80 ms. Polled, the bytes of 190 and 280 ms are read at 200 and 300, exactly 100 ms
    // apart, which holds only because the silence must be strictly longer.
    for (int i = 0; i < 100; ++i)
        line.serial.deliverAfter(1, 10 + i * 90, QByteArray(1, 'x'));
    line.clock.advance(9000);
    QCOMPARE(announced.count(), 0);
    line.clock.advance(1000);
    QCOMPARE(announced.count(), 1);
}

void tst_ccomm::twoBurstsComeBackTogether_data() {
    bothReadings();
}

// An announcement does not take bytes out of the store. A receiver that skips GetData after the
// first burst gets both bursts joined, in order of arrival.
void tst_ccomm::twoBurstsComeBackTogether() {
    QFETCH(Reading, reading);
    Line line(reading);
    QSignalSpy announced(&line.comm, &cComm::OnComm);
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    line.serial.deliverAfter(1, 10, QByteArray::fromHex("0102"));
    line.serial.deliverAfter(1, 500, QByteArray::fromHex("0304"));
    line.clock.advance(1000);
    QCOMPARE(announced.count(), 2);
    QCOMPARE(line.comm.GetData(), QByteArray::fromHex("01020304"));
}

void tst_ccomm::bytesBeforeCloseStillAnnounced_data() {
    bothReadings();
}

void tst_ccomm::bytesBeforeCloseStillAnnounced() {
    QFETCH(Reading, reading);
    Line line(reading);
    QSignalSpy announced(&line.comm, &cComm::OnComm);
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    line.serial.deliverAfter(1, 10, QByteArray::fromHex("AABB"));
    // Lets the 50 ms tick read the bytes before the close. The burst then ends at 111 ms on
    // arrival or 200 ms polled, with the port already closed.
    line.clock.advance(50);
    line.comm.CloseComm();
    line.clock.advance(200);
    QCOMPARE(announced.count(), 1);
    QCOMPARE(line.comm.GetData(), QByteArray::fromHex("AABB"));
}

// Only GetData empties the store: bytes nobody took come back in front of the next port's.
void tst_ccomm::bytesKeptOverCloseAndOpen_data() {
    bothReadings();
}

void tst_ccomm::bytesKeptOverCloseAndOpen() {
    QFETCH(Reading, reading);
    Line line(reading);
    QSignalSpy announced(&line.comm, &cComm::OnComm);
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    line.serial.deliver(1, QByteArray::fromHex("AABB"));
    line.clock.advance(300);
    QCOMPARE(announced.count(), 1);
    line.comm.CloseComm();
    QCOMPARE(line.comm.OpenComm(3, 19200), 0);
    // Opening another port at another rate does not clear the store.
    QCOMPARE(line.comm.DataLen(), 2);
    line.serial.deliver(3, QByteArray::fromHex("CC"));
    line.clock.advance(300);
    QCOMPARE(announced.count(), 2);
    QCOMPARE(line.comm.GetData(), QByteArray::fromHex("AABBCC"));
}

// An empty store still yields one byte: zero on a new object, later the first byte of what was
// taken last. The size of the result therefore cannot tell a caller that nothing came; DataLen
// can.
void tst_ccomm::getDataWhenEmpty() {
    Line line;
    QCOMPARE(line.comm.GetData(), QByteArray(1, '\0'));
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    line.serial.deliver(1, QByteArray::fromHex("5A6B"));
    line.clock.advance(300);
    QCOMPARE(line.comm.GetData(), QByteArray::fromHex("5A6B"));
    // Entry 0 keeps the byte it received last.
    QCOMPARE(line.comm.GetData(), QByteArray::fromHex("5A"));
}

void tst_ccomm::storeNeverOverflows_data() {
    QTest::addColumn<Reading>("reading");
    // How often bytes were added to the store: one arrival read whole, or 20 ticks of 1024
    // bytes before the store is full.
    QTest::addColumn<int>("stored");
    QTest::newRow("on arrival") << Reading::OnArrival << 1;
    QTest::newRow("polled") << Reading::Polled << 20;
}

void tst_ccomm::storeNeverOverflows() {
    QFETCH(Reading, reading);
    QFETCH(int, stored);
    Line line(reading);
    QSignalSpy announced(&line.comm, &cComm::OnComm);
    QSignalSpy received(&line.comm, &cComm::OnReceive);
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    // At 1024 bytes a tick, 30000 bytes take 30 polling reads. The 40 ticks below drain the
    // library and leave 500 ms for the silence to pass.
    const QByteArray flood(30000, char(0x55));
    line.serial.deliver(1, flood);
    line.clock.advance(50 * 40);
    QCOMPARE(line.comm.DataLen(), cComm::kAccBufSize);
    QCOMPARE(announced.count(), 1);
    // Polled, ten more reads follow after the store is full. They drop their bytes and must not
    // raise OnReceive.
    QCOMPARE(received.count(), stored);
    QCOMPARE(line.comm.GetData().size(), cComm::kAccBufSize);
    // What did not fit was read and dropped, not left for later.
    line.serial.deliver(1, QByteArray::fromHex("0102"));
    line.clock.advance(300);
    QCOMPARE(line.comm.GetData(), QByteArray::fromHex("0102"));
}

// The search borrows the port object polled and gives it back: bytes the library still holds
// and a burst under way carry over both ways.
void tst_ccomm::switchingTheWayOfReading() {
    Line line(Reading::Polled);
    QSignalSpy announced(&line.comm, &cComm::OnComm);
    QCOMPARE(line.comm.OpenComm(1, 9600), 0);
    line.serial.deliver(1, QByteArray(3000, 'x'));
    line.clock.advance(60); // one polling read at 50
    QCOMPARE(line.comm.DataLen(), cComm::kReadBufSize);
    line.comm.setReading(Reading::OnArrival);
    // Switching to arrival reads the remaining 1976 bytes at once, since no further arrival would
    // prompt it.
    QCOMPARE(line.comm.DataLen(), 3000);
    QCOMPARE(line.timer.interval(), cComm::kSilenceTimerMs);
    // The silence counts from the read at 60 ms: at 160 ms it is exactly 100 and not enough, one
    // millisecond later the burst ends.
    line.clock.advance(100);
    QCOMPARE(announced.count(), 0);
    line.clock.advance(1);
    QCOMPARE(announced.count(), 1);
    QVERIFY(!line.timer.isEnabled());

    line.serial.deliver(1, QByteArray::fromHex("01"));
    line.clock.advance(10);
    // The byte was read 10 ms earlier and its burst is still open, so polling has to take over the
    // wait for its end.
    line.comm.setReading(Reading::Polled);
    QCOMPARE(line.timer.interval(), cComm::kPollIntervalMs);
    QVERIFY(line.timer.isEnabled());
    line.clock.advance(200);
    QCOMPARE(announced.count(), 2);
    // Nothing was taken in between, so the 3000 bytes of the first burst and the one of the second
    // come back together.
    QCOMPARE(line.comm.GetData().size(), 3001);
}

// The expected values fit 512000 / rate, rounded, but not below 512: 1200 gives 427 and is raised
// to 512, 600 gives 853.3 and 300 gives 1706.7.
void tst_ccomm::writeTimeouts_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("during");
    QTest::newRow("9600") << 9600 << 512;
    QTest::newRow("1200") << 1200 << 512;
    QTest::newRow("600") << 600 << 853;
    QTest::newRow("300") << 300 << 1707;
}

void tst_ccomm::writeTimeouts() {
    QFETCH(int, rate);
    QFETCH(int, during);
    Line line;
    QCOMPARE(line.comm.OpenComm(1, rate), 0);
    QSignalSpy sent(&line.comm, &cComm::OnSend);
    // 77 differs from the 100 set by the open, so the last timeout check proves that SendData
    // restores what it found and not a fixed value.
    line.serial.sio_SetWriteTimeouts(1, 77);
    line.comm.SendData(QByteArray::fromHex("00030028000105D3"));
    QCOMPARE(line.serial.writes(1).size(), 1);
    QCOMPARE(line.serial.writes(1).first().bytes, QByteArray::fromHex("00030028000105D3"));
    QCOMPARE(line.serial.writes(1).first().timeoutMs, during);
    QCOMPARE(line.serial.writeTimeout(1), 77);
    QCOMPARE(sent.count(), 1);
}

// The library reports a rate of 0 here, which no timeout can be derived from. 853 is the value for
// 600, so the rate given to OpenComm has to be used.
void tst_ccomm::writeTimeoutsWhenRateUnknown() {
    Line line;
    line.serial.reportBaud(1, 0);
    QCOMPARE(line.comm.OpenComm(1, 600), 0);
    QCOMPARE(line.serial.writeTimeout(1), 100);
    line.comm.SendData(QByteArray::fromHex("00"));
    QCOMPARE(line.serial.writes(1).first().timeoutMs, 853);
}

// No widgets are involved, so a core application is enough. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_ccomm)
#include "tst_ccomm.moc"
