/*
 * Types texts into the address and offset boxes of a window fixture, clicks the matching write
 * button and checks what comes out. Each row starts with a new fixture whose port is opened before
 * the click, so a missing write means a refused entry and not a closed port. Refused rows expect
 * one message and no write; accepted rows expect no message and one write with the exact frame.
 * Texts with a decimal part mostly pass through inRegion, so the same tables serve whatever
 * separator the region uses.
 */
#include "protocol/codec.h"
#include "protocol/textrules.h"
#include "support/region.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>

namespace {

// The write buttons of just1 to just8.
const char* const kOffsetWrites[8] = {"Command3",  "Command13", "Command15", "Command17",
                                      "Command38", "Command37", "Command35", "Command33"};

// Texts no box may turn into a request, whatever the region: blanks, letters, signs alone,
// exponents, hex, NaN and infinities, numbers far beyond 16 bits, other scripts' digits, group
// separators and doubled separators.
QStringList refusedEverywhere() {
    // The 400 zeros make a number beyond the range of a double, while the 20-digit ones still fit
    // a double but no register. The grouped numbers come in both styles, so whichever separator
    // the region has, one of them uses it as the decimal sign.
    return {QString(),
            QStringLiteral(" "),
            QStringLiteral("   "),
            QStringLiteral("\t"),
            QStringLiteral("abc"),
            QStringLiteral("-"),
            QStringLiteral("+"),
            QStringLiteral("."),
            QStringLiteral("1e3"),
            QStringLiteral("0x10"),
            QStringLiteral("nan"),
            QStringLiteral("NaN"),
            QStringLiteral("inf"),
            QStringLiteral("-inf"),
            QStringLiteral("∞"),
            QStringLiteral("1") + QString(400, u'0'),
            QStringLiteral("99999999999999999999"),
            QStringLiteral("-99999999999999999999"),
            QStringLiteral("１２"),
            QStringLiteral("١٢"),
            QStringLiteral("1 000"),
            QStringLiteral("1,000.5"),
            QStringLiteral("1.000,5"),
            QStringLiteral("1..5"),
            QStringLiteral("1,,5"),
            QStringLiteral("--1"),
            QStringLiteral("1-")};
}

} // namespace

// What the operator types into the boxes that feed requests, in the region the test runs in
// (the suite runs it once per region): a bad entry is refused with its message and nothing goes
// to the module; a good one goes out as exactly that number.
class tst_operatorinput : public QObject {
    Q_OBJECT
private slots:
    void refused_data();
    void refused();
    void accepted_data();
    void accepted();
};

void tst_operatorinput::refused_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Beyond the register: a whole address above 16 bits, an offset beyond 3276.7 degrees.
    const QStringList addresses =
        refusedEverywhere() + QStringList{QStringLiteral("65536"), QStringLiteral("-1"),
                                          inRegion(QStringLiteral("65535.5"))};
    // Offsets travel as signed tenths: 3276.8 would be 32768 and -3276.9 would be -32769, each one
    // step outside 16 bits. The plain 32768 would fit an unsigned register but stands for 327680
    // tenths.
    const QStringList offsets =
        refusedEverywhere() + QStringList{inRegion(QStringLiteral("3276.8")),
                                          inRegion(QStringLiteral("-3276.9")),
                                          QStringLiteral("32768")};
    for (const QString& text : addresses) {
        QTest::addRow("fhGPRSaddr '%s'", qPrintable(text))
            << "fhGPRSaddr"
            << "Command21" << text << QStringLiteral("站地址无效!");
    }
    // Box names count from 1 and kOffsetWrites from 0, hence ch - 1; just5, for instance, pairs
    // with Command38.
    for (int ch = 1; ch <= 8; ++ch) {
        for (const QString& text : offsets)
            QTest::addRow("just%d '%s'", ch, qPrintable(text))
                << QStringLiteral("just%1").arg(ch) << kOffsetWrites[ch - 1] << text
                << QStringLiteral("偏移值无效!");
    }
}

void tst_operatorinput::refused() {
    QFETCH(QString, box);
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(QString, message);
    WindowFixture f;
    f.show();
    f.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    f.find<QLineEdit>(qPrintable(box))->setText(text);
    f.click(qPrintable(button));
    // Exactly one message also means that showing the window and opening the port raised none. The
    // size check comes first because a failed QCOMPARE returns, which keeps the index below in
    // range.
    QCOMPARE(f.messenger.shown.size(), 1);
    QCOMPARE(f.messenger.shown[0].text, message);
    QVERIFY(f.serial.writes(1).isEmpty());
}

void tst_operatorinput::accepted_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("request");
    // Blanks around the number are dropped; 300 is 01 2C in hex.
    QTest::newRow("address 300") << "fhGPRSaddr"
                                 << "Command21"
                                 << " 300 "
                                 << "00 06 00 01 01 2C";
    // An address has no tenths, so 2.5 is rounded, and the half goes to the even neighbour 2.
    QTest::newRow("address 2.5") << "fhGPRSaddr"
                                 << "Command21" << inRegion(QStringLiteral("2.5"))
                                 << "00 06 00 01 00 02";
    QTest::newRow("address 65535") << "fhGPRSaddr"
                                   << "Command21"
                                   << "65535"
                                   << "00 06 00 01 FF FF";
    // The register is 01 F4 plus channel minus one, and the value is in tenths: 1.5 becomes 15, or
    // 00 0F.
    QTest::newRow("offset 1.5, local separator")
        << "just1"
        << "Command3" << inRegion(QStringLiteral("1.5")) << "00 06 01 F4 00 0F";
    // Negative tenths go out in two's complement: -5 is FF FB.
    QTest::newRow("offset -0.5, local separator")
        << "just8"
        << "Command33" << inRegion(QStringLiteral("-0.5")) << "00 06 01 Fb FF FB";
    QTest::newRow("offset -12.8") << "just5"
                                  << "Command38" << inRegion(QStringLiteral("-12.8"))
                                  << "00 06 01 F8 FF 80";
    QTest::newRow("offset 3276.7")
        << "just2"
        << "Command13" << inRegion(QStringLiteral("3276.7")) << "00 06 01 F5 7F FF";
    QTest::newRow("offset 0") << "just3"
                              << "Command15"
                              << "0"
                              << "00 06 01 F6 00 00";
}

void tst_operatorinput::accepted() {
    QFETCH(QString, box);
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(QString, request);
    WindowFixture f;
    f.show();
    f.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    f.find<QLineEdit>(qPrintable(box))->setText(text);
    f.click(qPrintable(button));
    QVERIFY(f.messenger.shown.isEmpty());
    QCOMPARE(f.serial.writes(1).size(), 1);
    // Both sides are compared as bytes, with the expected frame built from the row's hex text by
    // the codec.
    QCOMPARE(f.serial.writes(1)[0].bytes, Module1::BuildFrame(request).value());
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Puts the region into the log, so that a failure can be matched to the run it came from.
    qInfo("region %s, decimal separator '%s'", qPrintable(QLocale::system().name()),
          qPrintable(userDecimalSeparator()));
    tst_operatorinput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_operatorinput.moc"
