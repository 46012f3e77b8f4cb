// In-process figures: the traffic log's append against QPlainTextEdit's own, the cost of one
// reply through the port object, the reply cycle, the decode and the log text, the port list's
// rescan when it is opened, and the acquisition's trend and recording.
#include "acquisition/csvrecorder.h"
#include "acquisition/trendmodel.h"
#include "platform/tickcounter.h"
#include "platform/timer.h"
#include "protocol/codec.h"
#include "protocol/replycycle.h"
#include "protocol/temperatures.h"
#include "serial/ccomm.h"
#include "serial/qtseriallibrary.h"
#include "serial/seriallibrary.h"
#include "support/manualtime.h"
#include "support/ptyadapters.h"
#include "support/recordingmessenger.h"
#include "support/windowfixture.h"
#include "ui/layout.h"
#include "ui/monitorbox.h"
#include "ui/trendwindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstring>
#include <malloc.h>
#include <memory>

namespace {

const QByteArray kReadAllReply = [] {
    QByteArray reply = QByteArray::fromHex("000310");
    for (int channel = 0; channel < 8; ++channel)
        reply += QByteArray::fromHex("00EB");
    quint8 low = 0, high = 0;
    Module1::GetCRC(reply, int(reply.size()), low, high);
    return reply + char(low) + char(high);
}();
const QByteArray kChannelReply = QByteArray::fromHex("00030200EBC5CB");

// Log texts as the cycle writes them: a request and its reply, two lines each.
const std::array<QString, 2> kFrameTexts = {
    QStringLiteral("发送: \r\n") +
        Module1::GetHEXString(Module1::BuildFrame(ChannelTemperatures::readAllRequest()).value()),
    QStringLiteral("接收: \r\n") + Module1::GetHEXString(kReadAllReply)};

const QString kWelcome =
    QStringLiteral("本软件不支持43000波特率\r\n自动查找功能只能接一个设备\r\n"
                   "8种热电偶类型可选择，\r\n正负温测量，温度精确到一位小数点\r\n");

// A shown window holding the log where the main window holds it. Window events run after every
// hundred appends, as they would between bursts on the line.
template <class Box, class Append> void appendLines(benchmark::State& state, Append append) {
    const int lines = int(state.range(0));
    double totalNs = 0;
    int blocks = 0;
    RecordingMessenger messenger;
    RecordingFileDialog fileDialog;
    for (auto _ : state) {
        QWidget window;
        window.setFixedSize(682, 628);
        Box* box = nullptr;
        if constexpr (std::is_same_v<Box, MonitorBox>) {
            box = new MonitorBox(messenger, fileDialog, &window);
        } else {
            box = new Box(&window);
            box->setMaximumBlockCount(MonitorBox::kMaxLines);
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
        box->setFont(songFont(9));
        box->setPlainText(kWelcome);
        placeTwips(box, 225, 7560, 9690, 1605);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            state.SkipWithError("window not exposed");
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < lines; ++i) {
            append(*box, kFrameTexts[i % 2]);
            if (i % 100 == 99)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        const double ns = double(timer.nsecsElapsed());
        state.SetIterationTime(ns / 1e9);
        totalNs += ns;
        blocks = box->document()->blockCount();
    }
    state.counters["us_per_line"] = totalNs / 1e3 / double(lines) / double(state.iterations());
    state.counters["blocks"] = blocks;
}

void BM_AddMonitor(benchmark::State& state) {
    appendLines<MonitorBox>(state,
                            [](MonitorBox& box, const QString& text) { box.AddMonitor(text); });
}

void BM_AppendPlainText(benchmark::State& state) {
    appendLines<QPlainTextEdit>(
        state, [](QPlainTextEdit& box, const QString& text) { box.appendPlainText(text); });
}

// A line that holds one reply until it is read.
class ReplyLine final : public SerialLibrary {
public:
    QByteArray pending;
    int sio_open(int) override { return 0; }
    int sio_close(int) override { return 0; }
    int sio_ioctl(int, int, int) override { return 0; }
    int sio_flowctrl(int, int) override { return 0; }
    int sio_DTR(int, int) override { return 0; }
    int sio_RTS(int, int) override { return 0; }
    int sio_getbaud(int) override { return 9600; }
    int sio_read(int, char* buffer, int size) override {
        const int n = std::min(size, int(pending.size()));
        std::memcpy(buffer, pending.constData(), size_t(n));
        pending.clear();
        return n;
    }
    int sio_write(int, const char*, int length) override { return length; }
    int sio_GetWriteTimeouts(int, qint32& ms) override {
        ms = 100;
        return 0;
    }
    int sio_SetWriteTimeouts(int, qint32) override { return 0; }
    QString deviceName(int) override { return {}; }
};

// The window's part of the cycle without widgets: the temperature panel's completion, and the log
// texts kept as the monitor box would receive them.
class TextHost final : public ReplyCycleHost {
public:
    std::array<QString, 8> boxes;
    float tempValue = 0;
    QString lastLog;
    qint64 logged = 0;
    bool AllowMonitor() const override { return true; }
    void AddMonitor(const QString& text) override {
        lastLog = text;
        logged += text.size();
    }
    void showInformation(const QString&) override {}
    // What the temperature panel's completion does with an answer.
    void show(int CurCmd, const RequestOutcome& outcome) {
        if (outcome.kind != RequestOutcome::Answered)
            return;
        if (const auto shown = ChannelTemperatures::decode(CurCmd, outcome.reply, tempValue)) {
            for (const ChannelText& box : *shown)
                boxes[size_t(box.channel - 1)] = box.text;
        }
    }
};

// One request and its reply: the request framed, written and logged; the reply read at its
// arrival, found complete, matched to its request, decoded and logged at its last byte; the
// silence that ends its burst, which finds nothing left.
void replyCycle(benchmark::State& state, int CurCmd, const QString& request,
                const QByteArray& reply) {
    ReplyLine line;
    ManualTicks ticks;
    ManualTimer silence;
    ManualTimer Timer1;
    ManualTimer deadline;
    TextHost host;
    cComm comm(line, ticks);
    comm.InitObject(&silence);
    Timer1.setInterval(ReplyCycle::kReplyDelayMs);
    ReplyCycle cycle(Timer1, deadline, host);
    cycle.attach(&comm);
    if (comm.OpenComm(1, 9600) != 0)
        state.SkipWithError("open failed");
    QObject context;
    for (auto _ : state) {
        cycle.submit(CurCmd, request, &context, [&host, CurCmd](const RequestOutcome& outcome) {
            host.show(CurCmd, outcome);
        });
        line.pending = reply;
        emit line.bytesArrived(1);
        ticks.now += 150;
        silence.fire();
    }
    if (host.boxes[0] != QStringLiteral("23.5") || cycle.pendingCount() != 0)
        state.SkipWithError("reply not decoded");
}

void BM_ReplyCycleChannel(benchmark::State& state) {
    replyCycle(state, ChannelTemperatures::readCode(1), ChannelTemperatures::readRequest(1),
               kChannelReply);
}

void BM_ReplyCycleReadAll(benchmark::State& state) {
    replyCycle(state, ChannelTemperatures::kReadAllCode, ChannelTemperatures::readAllRequest(),
               kReadAllReply);
}

void BM_ReadAllDecode(benchmark::State& state) {
    float TempValue = 0;
    for (auto _ : state) {
        auto shown = ChannelTemperatures::decode(ChannelTemperatures::kReadAllCode, kReadAllReply,
                                                 TempValue);
        benchmark::DoNotOptimize(shown);
    }
}

// The same through the real window in virtual time, from the click on 读取所有 to the values in
// its boxes and the frames in the monitor box of a shown window, so this one includes the
// widgets (but not their painting).
void BM_ReplyCycleWindow(benchmark::State& state) {
    WindowFixture f({1});
    f.show();
    f.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    for (auto _ : state) {
        f.click("Command12");
        f.serial.deliver(1, kReadAllReply);
        f.clock.advance(200);
    }
    if (f.find<QLineEdit>("CH8")->text() != QStringLiteral("23.5"))
        state.SkipWithError("reply not decoded");
}

constexpr int kDayOfPolls = 24 * 3600;

// A poll of a day at 1 s: every channel on a slow wave, channel 3 at fault for a while, one
// poll in a hundred missed.
PollSample dayPoll(int second) {
    PollSample sample{QDateTime::fromMSecsSinceEpoch(1'790'000'000'000 + second * 1000LL), {}, 312};
    for (int channel = 0; channel < 8; ++channel)
        sample.channelTenths[size_t(channel)] = qint16(200 + channel * 10 + (second / 60) % 50);
    if (second % 7200 < 600)
        sample.channelTenths[2] = qint16(-2048);
    if (second % 100 == 99) {
        sample.channelTenths.fill(std::nullopt);
        sample.moduleTenths.reset();
    }
    return sample;
}

// Heap in use, the large blocks the allocator maps on their own included.
double heapKiB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1024.0;
}

// The trend's memory after a day of 1 s polls, filled directly: the heap the model holds, against
// its documented bound (kCapacity polls of 32 bytes).
void BM_TrendMemoryDay(benchmark::State& state) {
    for (auto _ : state) {
        const double before = heapKiB();
        auto model = std::make_unique<TrendModel>();
        for (int second = 0; second < kDayOfPolls; ++second)
            model->append(dayPoll(second));
        state.counters["held_kib"] = heapKiB() - before;
        state.counters["bound_kib"] = double(TrendModel::kCapacity * 32) / 1024.0;
        benchmark::DoNotOptimize(model->size());
    }
}

// The lines of a shown trend window laid out and painted after a day of 1 s polls, showing the
// whole day and the last minute. Following the polls, a span of a minute is laid out at every
// poll, the whole day once its lines have moved by a pixel (about every two minutes).
void trendRefresh(benchmark::State& state, int spanIndex) {
    TrendModel model;
    for (int second = 0; second < kDayOfPolls; ++second)
        model.append(dayPoll(second));
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("bench.conf")), QSettings::IniFormat);
    RecordingMessenger messenger;
    RecordingFileDialog fileDialog;
    TrendWindow window(model, settings, messenger, fileDialog);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        state.SkipWithError("window not exposed");
    window.findChild<QComboBox*>(QStringLiteral("ComboSpan"))->setCurrentIndex(spanIndex);
    for (auto _ : state) {
        window.redraw();
        QCoreApplication::processEvents();
    }
}

void BM_TrendRefreshDayAll(benchmark::State& state) {
    trendRefresh(state, 3);
}

void BM_TrendRefreshDayMinute(benchmark::State& state) {
    trendRefresh(state, 0);
}

// A shown trend window over a day of 1 s polls, at the span of list position `spanIndex`.
struct DayTrend {
    explicit DayTrend(benchmark::State& state, int spanIndex)
        : settings(dir.filePath(QStringLiteral("bench.conf")), QSettings::IniFormat),
          window(model, settings, messenger, fileDialog) {
        for (int second = 0; second < kDayOfPolls; ++second)
            model.append(dayPoll(second));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            state.SkipWithError("window not exposed");
        window.findChild<QComboBox*>(QStringLiteral("ComboSpan"))->setCurrentIndex(spanIndex);
        QCoreApplication::processEvents();
    }
    TrendModel model;
    QTemporaryDir dir;
    QSettings settings;
    RecordingMessenger messenger;
    RecordingFileDialog fileDialog;
    TrendWindow window;
};

// The chart's own cost of a poll while it follows the last minute at 1 s, a day of polls kept:
// the poll appended, the window refreshed as the acquisition does and the change painted.
void BM_TrendFollowPoll(benchmark::State& state) {
    DayTrend trend(state, 0);
    int second = kDayOfPolls;
    for (auto _ : state) {
        trend.model.append(dayPoll(second++));
        trend.window.refresh();
        QCoreApplication::processEvents();
    }
}

// The floor of that poll: the same nine lines of the last minute and a grid, painted by a plain
// widget of the plot's size with QPainter, antialiased.
class PlainPlot : public QWidget {
public:
    explicit PlainPlot(const TrendModel& model) : m_model(model) { resize(700, 420); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QColor(220, 220, 220));
        for (int x = 0; x < width(); x += width() / 6)
            painter.drawLine(x, 0, x, height());
        for (int y = 0; y < height(); y += height() / 8)
            painter.drawLine(0, y, width(), y);
        painter.setRenderHint(QPainter::Antialiasing);
        const TimeWindow window = m_model.window(TrendSpan::OneMinute, m_model.lastTime());
        for (int series = 0; series < kTrendSeriesCount; ++series) {
            painter.setPen(QPen(QColor::fromHsv(series * 40, 200, 200), 1.5));
            for (const QVector<QPointF>& run : m_model.segments(series, window, width())) {
                QPolygonF line;
                for (const QPointF& point : run)
                    line << QPointF(double(point.x() - window.from) / 60000.0 * width(),
                                    height() - (point.y() - 15.0) * 10.0);
                painter.drawPolyline(line);
            }
        }
    }

private:
    const TrendModel& m_model;
};

void BM_TrendFollowFloor(benchmark::State& state) {
    TrendModel model;
    for (int second = 0; second < kDayOfPolls; ++second)
        model.append(dayPoll(second));
    PlainPlot plot(model);
    plot.show();
    if (!QTest::qWaitForWindowExposed(&plot))
        state.SkipWithError("window not exposed");
    int second = kDayOfPolls;
    for (auto _ : state) {
        model.append(dayPoll(second++));
        plot.update();
        QCoreApplication::processEvents();
    }
}

// "全部" pressed with a day of polls: the whole day laid out and painted.
void BM_TrendShowAllDay(benchmark::State& state) {
    DayTrend trend(state, 0);
    auto* all = trend.window.findChild<QPushButton*>(QStringLiteral("cmdShowAll"));
    auto* span = trend.window.findChild<QComboBox*>(QStringLiteral("ComboSpan"));
    for (auto _ : state) {
        state.PauseTiming();
        span->setCurrentIndex(0);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        all->click();
        QCoreApplication::processEvents();
    }
}

// The mouse moved over a day of polls shown whole: the cursor's readout worked out from the
// model and painted.
void BM_TrendCursorDay(benchmark::State& state) {
    DayTrend trend(state, 3);
    QWidget* viewport = trend.window.findChild<QChartView*>()->viewport();
    int x = 100;
    for (auto _ : state) {
        x = x >= 600 ? 100 : x + 7;
        const QPointF at(x, 200);
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QCoreApplication::processEvents();
    }
    if (trend.window.cursorReadout().isEmpty())
        state.SkipWithError("no readout");
}

// Rows of the recording as the polls append them: the longest append is the longest a poll's
// sample waits on the file.
void BM_CsvAppend(benchmark::State& state) {
    QTemporaryDir dir;
    CsvRecorder recorder;
    if (!recorder.start(dir.filePath(QStringLiteral("bench.csv"))))
        state.SkipWithError("cannot record");
    qint64 longestNs = 0;
    std::vector<qint64> all;
    int second = 0;
    for (auto _ : state) {
        const PollSample sample = dayPoll(second++ % kDayOfPolls);
        QElapsedTimer timer;
        timer.start();
        recorder.append(sample);
        const qint64 ns = timer.nsecsElapsed();
        longestNs = std::max(longestNs, ns);
        all.push_back(ns);
    }
    std::sort(all.begin(), all.end());
    state.counters["longest_us"] = double(longestNs) / 1e3;
    state.counters["p999_us"] = all.empty() ? 0 : double(all[all.size() * 999 / 1000]) / 1e3;
    state.counters["rows"] = double(all.size());
}

// Opening the port list of the real window on the real serial layer, with `range(0)` adapters
// (pseudo-terminals) present besides the machine's own devices: the list rescans the machine's
// devices and opens and closes every port, then shows its entries.
void BM_PortListOpen(benchmark::State& state) {
    const int present = int(state.range(0));
    PtyAdapters adapters;
    for (int i = 0; i < present; ++i) {
        if (!adapters.plug(QStringLiteral("ttyUSB%1").arg(i)))
            state.SkipWithError("no pseudo-terminal");
    }
    QtSerialLibrary library(PortMap({}, [&adapters] {
        QStringList devices = adapters.listed();
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            devices << info.systemLocation();
        return devices;
    }));
    WindowOnSerialLayer window(library);
    QComboBox* ports = window.portList();
    for (auto _ : state) {
        ports->showPopup();
        ports->hidePopup();
    }
    if (ports->count() < present)
        state.SkipWithError("adapters not listed");
    state.counters["listed"] = ports->count();
}

// The same list, of as many entries, opened without a rescan: what opening a list costs anyway.
void BM_PlainListOpen(benchmark::State& state) {
    QWidget window;
    auto* list = new QComboBox(&window);
    for (int i = 1; i <= int(state.range(0)); ++i)
        list->addItem(QStringLiteral("COM%1").arg(i));
    window.show();
    for (auto _ : state) {
        list->showPopup();
        list->hidePopup();
    }
}

} // namespace

BENCHMARK(BM_AddMonitor)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendPlainText)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyCycleChannel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplyCycleReadAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAllDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplyCycleWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrendMemoryDay)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendRefreshDayAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendRefreshDayMinute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendFollowPoll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendFollowFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendShowAllDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendCursorDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvAppend)->Iterations(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PortListOpen)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainListOpen)->Arg(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
