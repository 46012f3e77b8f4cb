// The floor of the whole-process figures: a bare Widgets program of the tool's size, with no
// logic of the tool, that shows the same Chinese texts in the same fonts, opens a serial port
// and reads it on a 50 ms timer, or as bytes arrive. For the click figure its 读取CH1 and 读取所有
// send the tool's requests and show the values once the reply has its length: what a bare Qt
// program gets from the line.
#include "benchprobe.h"
#include "ui/layout.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

#include <memory>

namespace {

// Eight rows of a box (or list) and a button, and one button under them. The temperature
// frame's controls are named as the tool's are, for the click driver.
void fillFrame(QGroupBox* frame, const QString& buttonCaption, bool lists, bool temperatures) {
    for (int row = 0; row < 8; ++row) {
        // Rows stand 30 apart, so the eighth starts at 230 and ends at 254, just above the button
        // at 266.
        const int top = 20 + row * 30;
        auto* label = new QLabel(QStringLiteral("通道%1").arg(row + 1), frame);
        label->setGeometry(6, top, 40, 24);
        if (lists) {
            auto* list = new QComboBox(frame);
            list->addItems({"K", "J", "R", "S", "T", "E", "B", "N"});
            list->setGeometry(48, top, 70, 24);
        } else {
            auto* box = new QLineEdit(QStringLiteral("23.5"), frame);
            box->setAlignment(Qt::AlignCenter);
            box->setGeometry(48, top, 70, 24);
            // TemperatureReader finds its boxes by these names, CH1 to CH8. The offset frame's
            // boxes stay unnamed so that they can't be mistaken for them.
            if (temperatures)
                box->setObjectName(QStringLiteral("CH%1").arg(row + 1));
        }
        auto* button = new QPushButton(buttonCaption.arg(row + 1), frame);
        button->setGeometry(122, top, 84, 24);
        // Only the first row's button is named: a click on it reads channel 1, and the other rows
        // are there to be built and painted.
        if (temperatures && row == 0)
            button->setObjectName(QStringLiteral("Command8"));
    }
    auto* all = new QPushButton(QStringLiteral("读取所有"), frame);
    all->setFont(songFont(10.5));
    all->setGeometry(30, 266, 150, 25);
    if (temperatures)
        all->setObjectName(QStringLiteral("Command12"));
}

// Reads channel temperatures the plain way: the request written, the reply's bytes gathered as
// they arrive and shown once there are as many as a reply of that count has.
class TemperatureReader : public QObject {
public:
    // The window must already be built, since both buttons are looked up by name here. With this
    // object as the context, the connections end when it is destroyed.
    TemperatureReader(QSerialPort& serial, QWidget* window) : m_serial(serial), m_window(window) {
        connect(window->findChild<QPushButton*>(QStringLiteral("Command8")), &QPushButton::clicked,
                this, [this] { read(1); });
        connect(window->findChild<QPushButton*>(QStringLiteral("Command12")), &QPushButton::clicked,
                this, [this] { read(8); });
        connect(&serial, &QSerialPort::readyRead, this, &TemperatureReader::onReadyRead);
    }

private:
    // Starts a read of channels 1 to count: the boxes are blanked and what was gathered before is
    // dropped, so the length test in onReadyRead counts from this request on.
    void read(int count) {
        for (int ch = 1; ch <= count; ++ch)
            box(ch)->setText(QStringLiteral(" "));
        m_reply.clear();
        m_count = count;
        // Both frames are stored whole, checksum included, so a click costs no framing. They
        // differ in the count, 0001 or 0008, and in the two checksum bytes.
        m_serial.write(QByteArray::fromHex(count == 1 ? "00030028000105d3" : "000300280008c5d5"));
    }
    void onReadyRead() {
        m_reply += m_serial.readAll();
        // Three bytes precede the values and two follow them, so one channel makes 7 bytes and
        // eight make 21. A count of 0 means no read is waiting, and nothing is shown.
        if (m_count == 0 || m_reply.size() < 5 + 2 * m_count)
            return;
        for (int ch = 1; ch <= m_count; ++ch) {
            // Each value has its high byte first: channel 1 lies at bytes 3 and 4, channel 8 at 17
            // and 18. 00 EB gives 235, shown as 23.5; FF 38 gives -200, shown as -20.0. The quint8
            // casts keep a byte above 7F from being sign-extended into the other.
            const qint16 tenths =
                qint16((quint8(m_reply.at(1 + 2 * ch)) << 8) | quint8(m_reply.at(2 + 2 * ch)));
            box(ch)->setText(QString::number(tenths / 10.0, 'f', 1));
        }
        // Ends the read, so bytes that arrive later don't show the values again.
        m_count = 0;
    }
    // The search goes down through the group boxes. The result is used unchecked, so the names
    // must match those fillFrame gives.
    QLineEdit* box(int ch) const {
        return m_window->findChild<QLineEdit*>(QStringLiteral("CH%1").arg(ch));
    }

    // Neither the port nor the window is owned here; both must outlive the reader.
    QSerialPort& m_serial;
    QWidget* m_window;
    QByteArray m_reply;
    // Channels the current read waits for, 0 when there is none.
    int m_count = 0;
};

// Everything is placed by fixed coordinates, without layouts. The window has no parent, so the
// caller deletes it, and its children go with it.
QWidget* buildWindow() {
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("floor"));
    window->setWindowTitle(QStringLiteral("QX40 热电偶型 调试软件"));
    window->setFont(songFont(14.25));
    window->setFixedSize(682, 628);

    auto* title = new QLabel(QStringLiteral("QX40-K 调试软件"), window);
    title->setFont(songFont(27.75, true));
    title->setAlignment(Qt::AlignHCenter);
    title->setGeometry(15, 8, 640, 41);

    auto* port = new QGroupBox(QStringLiteral("通迅口"), window);
    port->setFont(songFont(9));
    port->setGeometry(16, 56, 262, 73);
    auto* ports = new QComboBox(port);
    ports->addItem(QStringLiteral("COM1"));
    ports->setGeometry(8, 16, 65, 20);
    auto* rates = new QComboBox(port);
    rates->addItems({"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000",
                     "56000", "57600", "115200"});
    rates->setGeometry(80, 16, 81, 22);
    for (const auto& [caption, left] :
         {std::pair{QStringLiteral("关闭"), 32}, std::pair{QStringLiteral("打开"), 96}}) {
        auto* button = new QPushButton(caption, port);
        button->setGeometry(left, 40, 37, 23);
    }
    auto* search = new QPushButton(QStringLiteral("自动查找"), port);
    search->setGeometry(165, 15, 89, 49);

    const struct {
        const char* caption;
        const char* button;
        int left;
        bool lists;
    } frames[] = {{"实时温度(℃)", "读取CH%1", 15, false},
                  {"偏移值设置", "设置CH%1", 216, false},
                  {"传感器类型设置", "设置CH%1", 432, true}};
    for (const auto& f : frames) {
        auto* frame = new QGroupBox(QString::fromUtf8(f.caption), window);
        frame->setFont(songFont(10.5));
        frame->setGeometry(f.left, 135, 212, 300);
        // The temperature frame is recognised by its left edge, 15; moving it means changing this
        // test too.
        fillFrame(frame, QString::fromUtf8(f.button), f.lists, f.left == 15);
    }
    const char* small[] = {"站地址设置", "波特率", "模块温度"};
    for (int i = 0; i < 3; ++i) {
        auto* frame = new QGroupBox(QString::fromUtf8(small[i]), window);
        frame->setFont(songFont(10.5));
        // A step of 216 for a width of 210 leaves gaps of 6: the frames start at 15, 231 and 447.
        frame->setGeometry(15 + i * 216, 441, 210, 57);
        auto* box = new QLineEdit(frame);
        box->setGeometry(6, 22, 60, 24);
        for (int b = 0; b < 2; ++b) {
            auto* button =
                new QPushButton(b == 0 ? QStringLiteral("读取") : QStringLiteral("设置"), frame);
            button->setGeometry(72 + b * 66, 22, 62, 24);
        }
    }

    auto* log = new QPlainTextEdit(window);
    log->setFont(songFont(9));
    log->setMaximumBlockCount(20000);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log->setPlainText(
        QStringLiteral("本软件不支持43000波特率\r\n自动查找功能只能接一个设备\r\n"
                       "8种热电偶类型可选择，\r\n正负温测量，温度精确到一位小数点\r\n"));
    log->setGeometry(15, 504, 646, 107);
    // Made after the log, its sibling, so it is stacked above it; in the other order the log would
    // cover it.
    auto* clear = new QPushButton(QStringLiteral("CLR"), window);
    clear->setGeometry(582, 510, 55, 22);
    log->setFocus();
    return window;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    installFontSubstitutes();

    QCommandLineParser parser;
    parser.addOptions({{"mode", "start, session or click", "mode", "start"},
                       {"port", "serial device to read", "path"},
                       {"baud", "rate of the port", "rate", "9600"},
                       {"read", "poll (every 50 ms) or arrival (as bytes arrive)", "way", "poll"},
                       {"places", "where to write the window's places (click)", "file"},
                       {"idle-seconds", "length of the idle measurement", "s", "30"}});
    parser.process(app);
    const QString mode = parser.value("mode");
    // A click run works on arrival whatever --read says, because TemperatureReader is driven by
    // readyRead.
    const bool onArrival =
        parser.value("read") == QLatin1String("arrival") || mode == QLatin1String("click");

    QSerialPort serial;
    QTimer poll;
    poll.setInterval(50);
    char buffer[1024];
    // The bytes are read and dropped. The timer runs only once openPort has started it.
    QObject::connect(&poll, &QTimer::timeout, &serial, [&] { serial.read(buffer, sizeof buffer); });
    // Returns false if the port doesn't open, and then starts no reading.
    const auto openPort = [&] {
        serial.setPortName(parser.value("port"));
        if (!serial.open(QIODevice::ReadWrite))
            return false;
        serial.setBaudRate(parser.value("baud").toInt());
        if (!onArrival)
            poll.start();
        else if (mode != QLatin1String("click"))
            QObject::connect(&serial, &QSerialPort::readyRead, &serial, [&] { serial.readAll(); });
        return true;
    };

    QWidget* window = buildWindow();
    // Stays empty until a click run has opened its port.
    std::unique_ptr<TemperatureReader> reader;
    BenchProbe::PaintProbe probe(window->objectName(), [&](QWidget* shown) {
        BenchProbe::report("painted_ms", BenchProbe::msSinceLaunch());
        if (mode == QLatin1String("start")) {
            QCoreApplication::exit(0);
            return;
        }
        if (mode == QLatin1String("click")) {
            // shown is captured by value because it is a parameter of the outer callback and may
            // be gone when this one runs; the rest are main's locals, which last until exec
            // returns.
            BenchProbe::runClickTarget(shown, parser.value("places"), [&, shown] {
                if (!openPort())
                    return false;
                reader = std::make_unique<TemperatureReader>(serial, shown);
                return true;
            });
            return;
        }
        // Any mode other than start and click ends up here.
        BenchProbe::runSession(shown, parser.value("idle-seconds").toInt(), openPort);
    });
    window->show();
    const int code = QApplication::exec();
    // The reader points into the window, so it goes first.
    reader.reset();
    delete window;
    return code;
}
