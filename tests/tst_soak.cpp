#include "serial/ccomm.h"
#include "sim/modulemodel.h"
#include "support/windowfixture.h"
#include "ui/monitorbox.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// A day at the bench in virtual time: the real window, port object and reply cycle against the
// module model on a scripted line, request after request. Nothing may pile up: every reply is
// decoded, the port object's store is empty after each one, the reply timer is idle and the
// monitor box stays within its cap.
class tst_soak : public QObject {
    Q_OBJECT
private slots:
    void hundredThousandCycles();
};

void tst_soak::hundredThousandCycles() {
    constexpr int kCycles = 100000;
    // Button, the box it clears and the decode fills.
    const std::pair<const char*, const char*> kReads[] = {{"Command8", "CH1"},
                                                          {"Command12", "CH8"},
                                                          {"Command20", "fhGPRSaddr"},
                                                          {"Command22", "just1"}};

    WindowFixture f;
    ModuleModel module;
    f.serial.setPeer(1, [&](int port, int, const QByteArray& written) {
        f.serial.deliverAfter(port, 30, module.handleRequest(written));
    });
    frmMain& w = f.show();
    f.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    QVERIFY(w.oComm()->PortOpen());
    auto* monitor = f.find<QPlainTextEdit>("txtMonitor");

    for (int i = 0; i < kCycles; ++i) {
        const auto& [button, box] = kReads[i % std::size(kReads)];
        f.click(button);
        QCOMPARE(f.find<QLineEdit>(box)->text(), QStringLiteral(" "));
        // The reply, 30 ms after the request, is decoded at its last byte; the silence that ends
        // its burst and the reply delay after that are over well within 600.
        f.clock.advance(600);
        if (f.find<QLineEdit>(box)->text() == QStringLiteral(" "))
            QFAIL(qPrintable(QStringLiteral("cycle %1 (%2) not decoded").arg(i).arg(button)));
        if (w.oComm()->DataLen() != 0 || w.Timer1()->isEnabled())
            QFAIL(qPrintable(QStringLiteral("cycle %1 left bytes or a reply timer").arg(i)));
        if (i % 1000 == 0)
            f.serial.calls.clear();
    }
    QVERIFY(monitor->blockCount() <= MonitorBox::kMaxLines + MonitorBox::kTrimStep);
    QVERIFY(f.messenger.shown.isEmpty());
    QCOMPARE(f.serial.writes(1).size(), kCycles);
}

QTEST_MAIN(tst_soak)
#include "tst_soak.moc"
