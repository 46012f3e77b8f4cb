/*
 * Drives the calibration dialog inside the application window, with a scripted module behind the
 * serial port and a clock that moves on request. CalibrationWindow opens the port, fills in the
 * dialog and then alternates between delivering events and advancing time until a condition holds.
 * The tests read widget texts, the module's registers and the requests it heard, so a run is
 * checked from both ends. One test skips the window and feeds text straight to the function that
 * turns the fields into settings. The window tests each build a fresh window, so no register, lock
 * or message carries over.
 */
#include "gui/recorddocument.h"
#include "panels/calibrationdialog.h"
#include "support/scriptedmodule.h"
#include "support/windowfixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// The window in virtual time with COM1 open at 9600 on the module's register model, which reads
// its start temperatures (CH1 23.5) steadily plus the offsets it holds.
struct CalibrationWindow : WindowFixture {
    // The base class is built before the members, so serial already exists when the module
    // attaches to it. The module is in place before the port opens and can hear requests from the
    // first one on.
    CalibrationWindow() : module(serial) {
        show();
        openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    }

    QPushButton* button(const char* name) const { return find<QPushButton>(name); }

    // Presses "校准…" and gives the dialog a check of CH1 and CH2 against 23.5, three readings
    // to be stable.
    CalibrationDialog* openDialog(bool adjust) {
        // The dialog is looked up as a child of the window after the click. A null result is
        // passed on, so callers verify the pointer before using it.
        click("cmdCalibrate");
        auto* dialog = window->findChild<CalibrationDialog*>();
        if (!dialog)
            return nullptr;
        // CH1 and CH2 are left as the dialog presents them, so the selection relies on their boxes
        // being checked at the start.
        for (int channel = 3; channel <= kChannelCount; ++channel)
            dialog->findChild<QCheckBox*>(QStringLiteral("calibrateCH%1").arg(channel))
                ->setChecked(false);
        // The field is filled with the locale's decimal sign, so the entry reads as 23.5 on a
        // machine that writes a comma too.
        dialog->findChild<QLineEdit*>(QStringLiteral("reference"))
            ->setText(QStringLiteral("23") + QLocale().decimalPoint() + QStringLiteral("5"));
        dialog->findChild<QLineEdit*>(QStringLiteral("stableCount"))->setText(QStringLiteral("3"));
        dialog
            ->findChild<QRadioButton*>(adjust ? QStringLiteral("checkAndAdjust")
                                              : QStringLiteral("checkOnly"))
            ->setChecked(true);
        return dialog;
    }

    static QPushButton* startButton(CalibrationDialog* dialog) {
        return dialog->findChild<QPushButton*>(QStringLiteral("cmdStartCalibration"));
    }
    // Rows count from 0, so row 0 is CH1. A cell that has no item yet gives an empty string, which
    // the tests use as the sign that no value has arrived.
    static QString cell(CalibrationDialog* dialog, const char* table, int row, int column) {
        const QTableWidgetItem* item =
            dialog->findChild<QTableWidget*>(QLatin1String(table))->item(row, column);
        return item ? item->text() : QString();
    }

    // Runs virtual time and the posted events until `done`, at most five minutes.
    bool runUntil(const std::function<bool()>& done) {
        // Each pass delivers posted events first, then asks `done`, and moves the clock by 10 ms
        // only if the answer is no. A condition that already holds therefore costs no virtual
        // time, and a run that hangs ends in false instead of blocking the test.
        for (int ms = 0; ms <= 300000; ms += 10) {
            QCoreApplication::processEvents();
            if (done())
                return true;
            clock.advance(10);
        }
        return false;
    }

    // The request buttons of the window and of the acquisition, which the run's lock holds.
    QStringList enabledRequestButtons() const {
        // The names come out in the order of the list below, and the comparisons with expected
        // lists depend on that order.
        QStringList names;
        for (const char* name : {"Command8", "Command19", "Command22", "cmdOpenPort",
                                 "cmdReadConfig", "cmdReport", "cmdCalibrate", "cmdAcquire"}) {
            if (find<QPushButton>(name)->isEnabled())
                names.append(QLatin1String(name));
        }
        return names;
    }

    ScriptedModule module;
};

// What is enabled with the port open and no run active. cmdOpenPort is absent because the port is
// already open. The order must match enabledRequestButtons().
const QStringList kUnlocked = {"Command8",  "Command19",    "Command22", "cmdReadConfig",
                               "cmdReport", "cmdCalibrate", "cmdAcquire"};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending.
class tst_calibrationdialog : public QObject {
    Q_OBJECT
private slots:
    void settingsFromTheFields_data();
    void settingsFromTheFields();
    void adjustsUnderTheLockAndReportsTheRun();
    void endedEarly_data();
    void endedEarly();
    void needsAnOpenPort();
};

void tst_calibrationdialog::settingsFromTheFields_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("tolerance");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("span");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<bool>("anyChannel");
    QTest::addColumn<QString>("error");
    QTest::newRow("defaults") << "0.0"
                              << "1.0"
                              << "10"
                              << "0.2"
                              << "120" << true << "";
    QTest::newRow("reference no number") << "abc"
                                         << "1.0"
                                         << "10"
                                         << "0.2"
                                         << "120" << true << "参考温度应为 -204.7 到 3276.7 ℃ 的数";
    // One tenth below the lowest accepted reference, -204.7, so this row pins the edge of the
    // range.
    QTest::newRow("reference the fault value")
        << "-204.8"
        << "1.0"
        << "10"
        << "0.2"
        << "120" << true << "参考温度应为 -204.7 到 3276.7 ℃ 的数";
    QTest::newRow("negative tolerance") << "0"
                                        << "-1"
                                        << "10"
                                        << "0.2"
                                        << "120" << true << "允差应为不小于 0 的数";
    QTest::newRow("one reading") << "0"
                                 << "1"
                                 << "1"
                                 << "0.2"
                                 << "120" << true << "稳定判据的读数个数应为 2 到 1000 的整数";
    // 2.5 lies between 2 and 1000, so it is refused for not being whole rather than for its size.
    QTest::newRow("count with a decimal")
        << "0"
        << "1"
        << "2.5"
        << "0.2"
        << "120" << true << "稳定判据的读数个数应为 2 到 1000 的整数";
    QTest::newRow("no time limit") << "0"
                                   << "1"
                                   << "10"
                                   << "0.2"
                                   << "0" << true << "等待稳定的时限应为 1 到 3600 秒的整数";
    // Every number here is valid, so the error can come only from the empty channel selection.
    QTest::newRow("no channel") << "0"
                                << "1"
                                << "10"
                                << "0.2"
                                << "120" << false << "未选择通道";
}

// The fields become the runner's settings in tenths and milliseconds; the first field that is
// no valid entry is named.
void tst_calibrationdialog::settingsFromTheFields() {
    QFETCH(QString, reference);
    QFETCH(QString, tolerance);
    QFETCH(QString, count);
    QFETCH(QString, span);
    QFETCH(QString, timeout);
    QFETCH(bool, anyChannel);
    QFETCH(QString, error);
    // The channels start out all off, and the closing true asks for adjustment, which must come
    // back as CheckAndAdjust.
    CalibrationInputs inputs{{}, reference, tolerance, count, span, timeout, true};
    inputs.channels[2] = anyChannel;
    // The decimal sign is passed in, so the rows with a point parse the same under any locale.
    const CalibrationInputCheck check = calibrationSettingsOf(inputs, QStringLiteral("."));
    QCOMPARE(check.error, error);
    // Settings and an error exclude each other. The rows with an error stop below, since there is
    // no value to dereference.
    QCOMPARE(check.settings.has_value(), error.isEmpty());
    if (!check.settings)
        return;
    // Apart from channel and mode this is a default-constructed value, so the "defaults" row also
    // ties the texts 0.0, 1.0, 10, 0.2 and 120 to the defaults of CalibrationSettings.
    CalibrationSettings expected;
    expected.channels[2] = true;
    expected.mode = CalibrationMode::CheckAndAdjust;
    QCOMPARE(*check.settings, expected);
}

// A check with adjustment: the lock holds every request button while it runs (the trend stays
// at hand), the live table follows the polls, the result shows as found and as left with the
// offset before and after, the module holds the new offset, and "报告…" then makes the sheet of
// the run.
void tst_calibrationdialog::adjustsUnderTheLockAndReportsTheRun() {
    CalibrationWindow w;
    // An offset of 15 tenths makes CH1 read 23.5 + 1.5 = 25.0, which is 1.5 above the reference.
    w.module.model.setReg(ModuleModel::kOffset, 15);
    QCOMPARE(w.enabledRequestButtons(), kUnlocked);
    CalibrationDialog* dialog = w.openDialog(true);
    QVERIFY(dialog && dialog->isVisible());
    QTest::mouseClick(w.startButton(dialog), Qt::LeftButton);
    QVERIFY(dialog->isRunning());
    // The same button starts and cancels a run, so its text tells which of the two a click will
    // do.
    QCOMPARE(w.startButton(dialog)->text(), QStringLiteral("取消"));
    QVERIFY(!dialog->findChild<QLineEdit*>(QStringLiteral("reference"))->isEnabled());
    QCOMPARE(w.enabledRequestButtons(), QStringList());
    QVERIFY(w.button("cmdTrend")->isEnabled());
    QVERIFY(w.runUntil([&] { return !w.cell(dialog, "liveTable", 0, 1).isEmpty(); }));
    QCOMPARE(w.cell(dialog, "liveTable", 0, 1), QStringLiteral("25"));

    QVERIFY(w.runUntil([&] { return !dialog->isRunning(); }));
    // The end of the run and the release of the lock are awaited separately, so the lock may go a
    // few events later.
    QVERIFY(w.runUntil([&] { return w.button("Command8")->isEnabled(); }));
    QCOMPARE(w.enabledRequestButtons(), kUnlocked);
    const QString point = QLocale().decimalPoint();
    QCOMPARE(w.cell(dialog, "resultTable", 0, 1), "25" + point + "00");
    // As found: 25.00 - 23.50 = +1.50. Taking that error off the offset gives 1.5 - 1.5 = 0, and
    // CH1 then reads 23.50 as left.
    QCOMPARE(w.cell(dialog, "resultTable", 0, 2), "+1" + point + "50");
    QCOMPARE(w.cell(dialog, "resultTable", 0, 3), "1" + point + "5 → 0");
    QCOMPARE(w.cell(dialog, "resultTable", 0, 4), "23" + point + "50");
    QCOMPARE(w.cell(dialog, "resultTable", 0, 6), QStringLiteral("合格"));
    QCOMPARE(w.cell(dialog, "resultTable", 1, 2), "+0" + point + "60");
    // Row 2 is CH3, which was not selected, so its result stays blank.
    QCOMPARE(w.cell(dialog, "resultTable", 2, 1), QString());
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("overallLabel"))->text(),
             QStringLiteral("总结论: 合格"));
    QCOMPARE(w.module.model.reg(ModuleModel::kOffset), quint16(0));
    QCOMPARE(w.startButton(dialog)->text(), QStringLiteral("开始"));
    QVERIFY(w.startButton(dialog)->isEnabled());
    // No message has been shown so far, so the one awaited after "cmdReport" must come from the
    // report.
    QVERIFY(w.messenger.shown.isEmpty());

    dialog->close();
    QTemporaryDir dir;
    w.dialogs.recordPath = dir.filePath(QStringLiteral("record.pdf"));
    // Making the report must not talk to the module, so the count of requests heard has to be the
    // same afterwards.
    const qsizetype heard = w.module.heard.size();
    w.click("cmdReport");
    QVERIFY(w.runUntil([&] { return !w.messenger.shown.isEmpty(); }));
    QCOMPARE(w.module.heard.size(), heard);
    // Declared after the temporary directory, the file is closed before the directory is removed.
    QFile data(recordDataPath(w.dialogs.recordPath));
    QVERIFY(data.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(data.readAll()).object();
    QCOMPARE(record["mode"].toString(), QStringLiteral("adjust"));
    QCOMPARE(record["channels"].toArray().size(), 2);
    QCOMPARE(record["port"].toString(), QStringLiteral("COM1"));
}

void tst_calibrationdialog::endedEarly_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("ending");
    QTest::newRow("取消") << "cancel"
                          << "已取消";
    QTest::newRow("dialog closed") << "close"
                                   << "已取消";
    QTest::newRow("port closed") << "port"
                                 << "串口已关闭";
}

// However a run ends early, it says so, the lock goes and the buttons come back as they were;
// nothing else is written.
void tst_calibrationdialog::endedEarly() {
    QFETCH(QString, how);
    QFETCH(QString, ending);
    CalibrationWindow w;
    CalibrationDialog* dialog = w.openDialog(true);
    QVERIFY(dialog);
    QTest::mouseClick(w.startButton(dialog), Qt::LeftButton);
    // Waiting for a live value of CH2 makes sure the run is under way and polling before it is
    // interrupted.
    QVERIFY(w.runUntil([&] { return !w.cell(dialog, "liveTable", 1, 1).isEmpty(); }));
    if (how == QLatin1String("cancel"))
        QTest::mouseClick(w.startButton(dialog), Qt::LeftButton);
    else if (how == QLatin1String("close"))
        dialog->close();
    else
        w.button("cmdClosePort")->click();
    // No events are processed in between, so the run has to end within the click or the close
    // itself.
    QVERIFY(!dialog->isRunning());
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("stepLabel"))->text(), ending);
    // Either button marks the end of the lock: with the port still open cmdOpenPort stays off and
    // Command8 returns, while a closed port brings cmdOpenPort back.
    QVERIFY(w.runUntil(
        [&] { return w.button("cmdOpenPort")->isEnabled() || w.button("Command8")->isEnabled(); }));
    // With the port closed, the specified buttons stay on (they send nothing) and "打开" is back.
    QCOMPARE(w.enabledRequestButtons(),
             how == QLatin1String("port")
                 ? (QStringList{"Command8", "Command19", "Command22", "cmdOpenPort"})
                 : kUnlocked);
    // The list goes back to the opening of the port, so a request starting with 00 10 at any
    // moment fails the test, and the message prints it.
    for (const QString& request : w.module.heard)
        QVERIFY2(!request.startsWith(QStringLiteral("00 10")), qPrintable(request));
    QCOMPARE(w.startButton(dialog)->isEnabled(), how != QLatin1String("port"));
}

// Without an open port "开始" waits for one, and "校准…" is off.
void tst_calibrationdialog::needsAnOpenPort() {
    CalibrationWindow w;
    CalibrationDialog* dialog = w.openDialog(false);
    QVERIFY(dialog);
    // Closing must hide the dialog and not delete it, since the same pointer is used below. Its
    // start button has to follow the port even while the dialog is hidden.
    dialog->close();
    w.click("cmdClosePort");
    QVERIFY(!w.button("cmdCalibrate")->isEnabled());
    QVERIFY(!w.startButton(dialog)->isEnabled());
    w.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    QVERIFY(w.startButton(dialog)->isEnabled());
}

// Supplies main() with an application object and runs the slots. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_calibrationdialog)
#include "tst_calibrationdialog.moc"
