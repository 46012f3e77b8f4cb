// The tool itself under measurement: the program's own entry and windows, with probes that read
// the clock when a window has been painted and press the open button without a mouse, or say
// where the window and its controls are for the click driver.
#include "acquisition/poller.h"
#include "app/frmmain.h"
#include "app/module1.h"
#include "benchprobe.h"
#include "median.h"
#include "panels/acquisitionpanel.h"
#include "serial/ccomm.h"
#include "serial/qtplatform.h"
#include "ui/filedialog.h"
#include "ui/layout.h"
#include "ui/messenger.h"
#include "ui/profiledialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

double msOf(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The main window's load on its own, repeated: the first run in the process loads the fonts,
// which in the program the splash window has already done.
int measureLoad(int runs) {
    std::vector<double> build, show, listing;
    for (int run = 0; run < runs; ++run) {
        {
            QtPlatform platform;
            cComm comm(platform.serial(), platform.ticks());
            QVector<qint32> ports;
            QElapsedTimer timer;
            timer.start();
            const int n = comm.GetComPortList(ports);
            listing.push_back(msOf(timer));
            if (run == 0)
                BenchProbe::report("load_ports_listed", n);
        }
        QtPlatform platform;
        DialogMessenger messenger;
        SystemFileDialog fileDialog;
        QtProfileDialogs dialogs;
        QElapsedTimer timer;
        timer.start();
        auto window =
            std::make_unique<frmMain>(platform, messenger, fileDialog, dialogs, openUserSettings());
        build.push_back(msOf(timer));
        timer.start();
        window->show();
        show.push_back(msOf(timer));
        QCoreApplication::processEvents();
        if (run == 0) {
            BenchProbe::report("load_cold_build_ms", build[0]);
            BenchProbe::report("load_cold_show_ms", show[0]);
            BenchProbe::report("load_cold_listing_ms", listing[0]);
        }
    }
    build.erase(build.begin());
    show.erase(show.begin());
    listing.erase(listing.begin());
    BenchProbe::report("load_build_ms", median(build));
    BenchProbe::report("load_show_ms", median(show));
    BenchProbe::report("load_listing_ms", median(listing));
    return 0;
}

// The acquisition asked for polls back to back, with a period far shorter than a poll's two
// exchanges (shorter than the operator's list offers): after two seconds of it, the polls of
// `seconds` and the period they make, and the poller's own measure of its latest periods.
void measureFastestPolls(QWidget* window, int seconds) {
    auto* poller = window->findChild<Poller*>();
    poller->setPeriodMs(1);
    QTimer::singleShot(2000, Qt::PreciseTimer, window, [=] {
        const int taken0 = poller->pollsTaken();
        const int missed0 = poller->pollsMissed();
        const qint64 wall0 = BenchProbe::monotonicNs();
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, window, [=] {
            const double wallMs = double(BenchProbe::monotonicNs() - wall0) / 1e6;
            const int polls = poller->pollsTaken() - taken0;
            BenchProbe::report("fastest_polls", polls);
            BenchProbe::report("fastest_missed", poller->pollsMissed() - missed0);
            BenchProbe::report("fastest_period_ms", polls > 0 ? wallMs / polls : 0.0);
            BenchProbe::report("fastest_poller_period_ms", poller->effectivePeriodMs().value_or(0));
            QCoreApplication::exit(0);
        });
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The settings store and the port map are the program's own, under its name.
    QCoreApplication::setApplicationName(QStringLiteral("qx40tool"));
    installFontSubstitutes();

    QCommandLineParser parser;
    parser.addOptions(
        {{"mode", "start, session, acquire, trend, fastest, click or load", "mode", "start"},
         {"places", "where to write the window's places (click)", "file"},
         {"baud", "the rate to open the port at (click)", "rate", "9600"},
         {"idle-seconds", "length of the idle measurement", "s", "30"},
         {"runs", "repetitions of the load", "n", "11"}});
    parser.process(app);
    const QString mode = parser.value("mode");
    if (mode == QLatin1String("load"))
        return measureLoad(std::max(2, parser.value("runs").toInt()));

    QtPlatform platform;
    DialogMessenger messenger;
    SystemFileDialog fileDialog;
    QtProfileDialogs dialogs;
    BenchProbe::PaintProbe splashProbe(QStringLiteral("frmSplash"), [&](QWidget*) {
        BenchProbe::report("painted_ms", BenchProbe::msSinceLaunch());
        if (mode == QLatin1String("start"))
            QCoreApplication::exit(0);
    });
    // "acquire": the session with the acquisition polling at its period (1 s unless the
    // settings say otherwise) instead of idle; "trend": the same with the trend window open;
    // "fastest": the acquisition polling back to back.
    const bool trend = mode == QLatin1String("trend");
    const bool fastest = mode == QLatin1String("fastest");
    const bool acquire = trend || fastest || mode == QLatin1String("acquire");
    BenchProbe::PaintProbe mainProbe(QStringLiteral("frmMain"), [&](QWidget* shown) {
        BenchProbe::report("main_painted_ms", BenchProbe::msSinceLaunch());
        auto* window = qobject_cast<frmMain*>(shown);
        const auto openPort = [=] {
            window->findChild<QPushButton*>(QStringLiteral("cmdOpenPort"))->click();
            if (acquire) {
                window->findChild<QPushButton*>(QStringLiteral("cmdAcquire"))->click();
                if (trend)
                    window->findChild<QPushButton*>(QStringLiteral("cmdTrend"))->click();
                const auto* panel = window->findChild<AcquisitionPanel*>();
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, panel, [panel] {
                    BenchProbe::report("polls_taken", panel->poller().pollsTaken());
                    BenchProbe::report("polls_missed", panel->poller().pollsMissed());
                });
            }
            return window->oComm() && window->oComm()->PortOpen();
        };
        if (fastest) {
            if (openPort())
                measureFastestPolls(shown, parser.value("idle-seconds").toInt());
            else
                QCoreApplication::exit(1);
            return;
        }
        if (mode == QLatin1String("click")) {
            BenchProbe::runClickTarget(shown, parser.value("places"), [&, window] {
                window->findChild<QComboBox*>(QStringLiteral("Combt"))
                    ->setCurrentText(parser.value("baud"));
                return openPort();
            });
            return;
        }
        BenchProbe::runSession(shown, parser.value("idle-seconds").toInt(), openPort);
    });
    return Module1::Main(Language::Chinese, platform, messenger, fileDialog, dialogs);
}
