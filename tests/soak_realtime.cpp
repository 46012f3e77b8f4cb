// Real-time soak: the real window on the real serial layer reads all eight temperatures from the
// module simulator once a second. Run by scripts/soak.sh; not part of the test suite.
// Usage: soak_realtime [seconds=600] [warm-up seconds=60] [allowed growth kB=1024, 0: any]
// Exit 0 when every read was decoded and resident memory grew by less than the allowed growth
// after the warm-up. The monitor box is filled to its line cap before the first read: its text
// grows by design until then (about 3 kB a read, some 15 MB in all) and would hide a leak.
#include "serial/ccomm.h"
#include "support/livewindow.h"
#include "support/processstatus.h"
#include "support/simprocess.h"
#include "ui/monitorbox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 600;
    const int warmUp = argc > 2 ? QByteArray(argv[2]).toInt() : 60;
    const qint64 allowedGrowthKb = argc > 3 ? QByteArray(argv[3]).toLongLong() : 1024;

    SimulatorProcess sim;
    if (!sim.start()) {
        std::fprintf(stderr, "soak: the simulator did not start\n");
        return 2;
    }
    LiveWindow live(sim.devicePath());
    frmMain& window = *live.window;
    const RecordingMessenger& messenger = live.messenger;
    QTest::mouseClick(window.findChild<QPushButton*>("cmdOpenPort"), Qt::LeftButton);
    if (!window.oComm()->PortOpen()) {
        std::fprintf(stderr, "soak: COM1 did not open\n");
        return 2;
    }

    for (int i = 0; i < (MonitorBox::kMaxLines + MonitorBox::kTrimStep) / 4; ++i) {
        window.AddMonitor(QStringLiteral("发送: \r\n00 03 00 28 00 08 C5 D5"));
        window.AddMonitor(QStringLiteral("接收: \r\n00 03 10 00 EB 00 F1 F8 00 00 F6 00 E8 00 FA "
                                         "00 F4 00 EF 0D 84"));
    }

    auto* readAll = window.findChild<QPushButton*>("Command12");
    auto* CH8 = window.findChild<QLineEdit*>("CH8");
    qint64 warmKb = -1;
    qint64 peakKb = 0;
    int reads = 0;
    int missed = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        const qint64 due = qint64(reads + 1) * 1000;
        QTest::mouseClick(readAll, Qt::LeftButton);
        ++reads;
        // A reply is decoded as its last byte arrives, a few milliseconds after the request.
        const QDeadlineTimer deadline(950);
        while (CH8->text() == QStringLiteral(" ") && !deadline.hasExpired())
            QTest::qWait(10);
        if (CH8->text() == QStringLiteral(" "))
            ++missed;
        QTest::qWait(int(std::max<qint64>(0, due - clock.elapsed())));
        const qint64 kb = statusValue("VmRSS");
        if (warmKb < 0 && clock.elapsed() >= qint64(warmUp) * 1000)
            warmKb = kb;
        peakKb = std::max(peakKb, kb);
        if (reads % 60 == 0)
            std::printf("soak: %d s, %d reads, %d missed, VmRSS %lld kB\n", reads, reads, missed,
                        static_cast<long long>(kb));
        std::fflush(stdout);
    }
    const qint64 endKb = statusValue("VmRSS");
    const qint64 growth = warmKb < 0 ? 0 : endKb - warmKb;
    std::printf("soak: %d reads in %lld s, %d missed; VmRSS after warm-up %lld kB, at end %lld kB "
                "(growth %lld kB), peak %lld kB; %d message boxes\n",
                reads, static_cast<long long>(clock.elapsed() / 1000), missed,
                static_cast<long long>(warmKb), static_cast<long long>(endKb),
                static_cast<long long>(growth), static_cast<long long>(peakKb),
                int(messenger.shown.size()));
    const bool bounded = allowedGrowthKb == 0 || growth < allowedGrowthKb;
    return missed == 0 && bounded && messenger.shown.isEmpty() ? 0 : 1;
}
