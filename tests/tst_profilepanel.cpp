/*
 * Drives the profile buttons of the application window against a scripted module and checks what
 * goes out on the line, what the window shows and which files appear. A click starts a run of
 * requests that goes on only as the test's virtual clock and the event loop are advanced, so
 * nearly every step is a click followed by a wait for a condition. Dialogs are replaced by
 * scripted answers held in the fixture, which also logs what was asked and offered; those answers
 * have to be set before the click that uses them. The last tests open the real dialogs instead and
 * work them from a zero timer, and a few others check the record's page layout and file saving
 * directly.
 */
#include "gui/recorddocument.h"
#include "panels/profilepanel.h"
#include "profiles/commissioningrecord.h"
#include "profiles/profilejson.h"
#include "profiles/toolversion.h"
#include "support/profiles.h"
#include "support/recordsheets.h"
#include "support/region.h"
#include "support/scriptedmodule.h"
#include "support/windowfixture.h"
#include "ui/layout.h"
#include "ui/recordsheetdialog.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <functional>
#include <sys/stat.h>

namespace {

using Fault = ScriptedModule::Fault;

// Object names of the buttons whose enabled state follows the port: on while it is open, off once
// it is closed. Tests look them up by name, so renaming a widget breaks the lookup at run time and
// not at compile time.
const QStringList kProfileButtons = {"cmdReadConfig", "cmdSaveConfig", "cmdApplyConfig",
                                     "cmdReport", "cmdCalibrate"};

// Gives an empty object when the file cannot be opened or holds no JSON object, so a test notices
// a missing file by the values it then fails to find.
QJsonObject readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The window in virtual time with COM1 open at 9600 on the module's register model.
struct ModuleWindow : WindowFixture {
    // The module is attached to the fixture's serial line before the port is opened, so it is
    // there for the first request. A QVERIFY that fails in here only leaves the constructor.
    ModuleWindow() : module(serial) {
        QVERIFY(dir.isValid());
        show();
        openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    }

    // Takes a run-time name, which the tests need for looping over lists of buttons, and searches
    // nested children too. An unknown name gives null, and the callers use the result unchecked.
    QPushButton* button(const QString& name) const { return window->findChild<QPushButton*>(name); }
    QString box(const char* name) const { return find<QLineEdit>(name)->text(); }
    QString list(const QString& name) const {
        return window->findChild<QComboBox*>(name)->currentText();
    }

    // The enabled push buttons of the whole window, by name.
    QStringList enabledButtons() const {
        QStringList names;
        for (const QPushButton* control : window->findChildren<QPushButton*>()) {
            if (control->isEnabled())
                names.append(control->objectName());
        }
        // Sorted so that a comparison does not depend on the order of the widgets in the tree.
        // Expected lists must be written in the same order, with capitals before small letters:
        // Command23 comes before cmdClosePort.
        names.sort();
        return names;
    }

    // Runs virtual time and the posted events until `done`, at most a minute.
    bool runUntil(const std::function<bool()>& done) {
        // The condition is tested at 0 ms, before the clock moves, and then after each step of 10
        // ms, 6001 times at most. A condition that already holds therefore returns without any
        // time passing.
        for (int ms = 0; ms <= 60000; ms += 10) {
            // Posted events come first, so that work queued by the click or by the last clock step
            // is done before the condition is looked at.
            QCoreApplication::processEvents();
            if (done())
                return true;
            clock.advance(10);
        }
        return false;
    }
    // Until the profile panel has let the requests go again.
    bool runUntilReleased() {
        // Command8 stands for all the locked request buttons. This is a wait only if the click
        // before it has already set the lock; otherwise the first check succeeds at once.
        return runUntil([this] { return button("Command8")->isEnabled(); });
    }

    QString writeProfile(const ModuleProfile& profile) {
        const QString path = dir.filePath(QStringLiteral("cabinet.qx40.json"));
        // A result that tests true from saveProfile means failure. The caller then gets an empty
        // path. The file name is fixed, so a test has one such profile at a time.
        if (saveProfile(path, profile))
            return QString();
        return path;
    }

    QTemporaryDir dir;
    // Declared last and so destroyed first: the module goes before the directory, and both go
    // before the base fixture with the serial line the module was built on.
    ScriptedModule module;
};

} // namespace

// Qt Test calls the private slots in the order they are declared here and runs a test once for
// each row of the slot with the same name and the ending _data. Tests share no members, as each
// builds its own window or dialog.
class tst_profilepanel : public QObject {
    Q_OBJECT
private slots:
    void frameInTheFreeArea();
    void enabledWhileThePortIsOpen();
    void readFillsTheBoxesWithTheRequestsLocked();
    void saveReadsUnlessFresh();
    void saveRefusesAnIncompleteReading();
    void applyConfirmsWritesAndVerifies();
    void badProfileIsRefusedWithItsField();
    void failedApplyIsReportedFieldByField();
    void baudChange_data();
    void baudChange();
    void closingThePortEndsTheApply();
    void recordFiles_data();
    void recordFiles();
    void recordDocument();
    void calibrationSheetFitsThePage();
    void recordIntoAPipeIsRefused();
    void recordOfTheLastCheck();
    void sheetFieldsAreRemembered();
    void recordSheetDialog();
    void noteStaysWithItsReading_data();
    void noteStaysWithItsReading();
    void confirmationDialog();
    void noteDialogKeys_data();
    void noteDialogKeys();
    void resultDialogKeepsRedForWhatIsKnownToHaveFailed();
};

// The frame in the window's free area, at its top right: nothing overlaps it.
void tst_profilepanel::frameInTheFreeArea() {
    WindowFixture f;
    f.show();
    auto* frame = f.find<QGroupBox>("Frame9");
    QVERIFY(frame);
    QCOMPARE(frame->parentWidget(), f.window.get());
    QCOMPARE(frame->geometry(), twips(7290, 840, 2820, 1095));
    QCOMPARE(frame->title(), QStringLiteral("模块配置"));
    QCOMPARE(frame->font().pixelSize(), songFont(9).pixelSize());
    // Only direct children are compared, because a widget's geometry is in its parent's
    // coordinates and a nested one could not be held against the frame's rectangle.
    for (const QWidget* other : f.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isVisibleTo asks whether a widget would show along with the window, so controls hidden
        // on purpose may lie under the frame.
        if (other != frame && other->isVisibleTo(f.window.get()))
            QVERIFY2(!other->geometry().intersects(frame->geometry()),
                     qPrintable(other->objectName()));
    }
}

// No scripted module is set up here: the buttons have to follow the opening and closing of the
// port alone, with no answer from a module needed.
void tst_profilepanel::enabledWhileThePortIsOpen() {
    WindowFixture f;
    f.show();
    for (const QString& name : kProfileButtons)
        QVERIFY(!f.window->findChild<QPushButton*>(name)->isEnabled());
    f.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    for (const QString& name : kProfileButtons)
        QVERIFY(f.window->findChild<QPushButton*>(name)->isEnabled());
    f.click("cmdClosePort");
    for (const QString& name : kProfileButtons)
        QVERIFY(!f.window->findChild<QPushButton*>(name)->isEnabled());
}

// The whole configuration goes into the window's controls. Meanwhile every request button and
// the open and search buttons are locked as a search locks them, and exactly those enabled
// before come back.
void tst_profilepanel::readFillsTheBoxesWithTheRequestsLocked() {
    ModuleWindow w;
    // 300 does not fit in one byte, so the box can show it only if both bytes of the register are
    // used.
    w.module.model.setReg(ModuleModel::kStationAddress, 300);
    // Registers count channels from 0, controls from 1: index 6 is the box just7. Offsets are
    // signed tenths kept in an unsigned register, so -15 is stored as 65521 and has to come back
    // as -1.5.
    w.module.model.setReg(ModuleModel::kOffset + 6, quint16(-15));
    w.module.model.setReg(ModuleModel::kSensorType + 2, 4);
    const QStringList before = w.enabledButtons();
    QVERIFY(before.contains("cmdReadConfig") && before.contains("cmdClosePort"));
    w.click("cmdReadConfig");
    // Checked straight after the click, with no time run, so the lock has to be set inside the
    // click itself. Closing the port stays possible, which is the way to end a run that hangs.
    QCOMPARE(w.enabledButtons(), (QStringList{"Command23", "cmdClosePort", "cmdTrend"}));
    QVERIFY(w.runUntilReleased());
    QCOMPARE(w.enabledButtons(), before);
    // Each entry is a Modbus read: address 00, function 03, the first register and the count. A
    // whole configuration takes four of them, two single registers and then two blocks of eight
    // starting at 600 and 500. The request counts in the other tests build on this four.
    QCOMPARE(w.module.heard, (QStringList{"00 03 00 01 00 01", "00 03 00 03 00 01",
                                          "00 03 02 58 00 08", "00 03 01 F4 00 08"}));
    QCOMPARE(w.box("fhGPRSaddr"), QStringLiteral("300"));
    QCOMPARE(w.list("bt"), QStringLiteral("9600"));
    QCOMPARE(w.list("Array_type_CH3"), QStringLiteral("T"));
    QCOMPARE(w.list("Array_type_CH1"), QStringLiteral("K"));
    // The decimal sign depends on the region, so the expected text is put through inRegion. A zero
    // offset is shown as a plain 0 and needs no such step.
    QCOMPARE(w.box("just7"), inRegion(QStringLiteral("-1.5")));
    QCOMPARE(w.box("just1"), QStringLiteral("0"));
    QVERIFY(w.messenger.shown.isEmpty());

    // A module that does not answer: one message naming the read, and the lock let go.
    w.module.faults[w.module.requests + 1] = Fault::Unheard;
    // Faults are keyed by the running number of the request, counted from 1. Four have gone out,
    // so the fault is on number 5, the first of the new reading, which asks for the station
    // address.
    w.click("cmdReadConfig");
    QVERIFY(w.runUntilReleased());
    QCOMPARE(w.messenger.shown.size(), 1);
    QCOMPARE(w.messenger.shown[0].text, QStringLiteral("读取配置失败: 站地址: 无应答"));
    QCOMPARE(w.enabledButtons(), before);
}

// "保存…" reads first unless a whole reading was taken and no write has gone out since.
void tst_profilepanel::saveReadsUnlessFresh() {
    ModuleWindow w;
    // The module is loaded with the cabinet's address, types and offsets, but not with its rate:
    // it has to stay at 9600, where the port is open, or it could not be read.
    const ModuleProfile cabinet = cabinetProfile();
    w.module.model.setReg(ModuleModel::kStationAddress,
                          fieldValue(cabinet, {ProfileField::StationAddress}));
    // The model's registers count channels from 0 and the profile's fields from 1, hence ch
    // against ch + 1.
    for (int ch = 0; ch < kChannelCount; ++ch) {
        w.module.model.setReg(ModuleModel::kSensorType + ch,
                              quint16(fieldValue(cabinet, {ProfileField::Type, ch + 1})));
        w.module.model.setReg(ModuleModel::kOffset + ch,
                              quint16(fieldValue(cabinet, {ProfileField::Offset, ch + 1})));
    }
    w.dialogs.savePath = w.dir.filePath("saved.qx40.json");
    w.dialogs.noteAnswer = QStringLiteral("柜 3");
    w.click("cmdSaveConfig");
    QVERIFY(w.runUntil([&] { return !w.messenger.shown.isEmpty(); }));
    // Nothing had been read since the port was opened, so the save first took the four requests of
    // a whole reading.
    QCOMPARE(w.module.requests, 4);
    QCOMPARE(w.dialogs.asked, (QStringList{"save profile", "配置备注"}));
    // The suggested name carries the address read from the module, 7 here. What follows it is not
    // fixed, so only the start and the ending are compared.
    QVERIFY2(w.dialogs.suggestedNames[0].startsWith("qx40-addr7-"),
             qPrintable(w.dialogs.suggestedNames[0]));
    QVERIFY(w.dialogs.suggestedNames[0].endsWith(".qx40.json"));
    QCOMPARE(w.messenger.shown[0].text, "配置已保存: " + w.dialogs.savePath);
    const ProfileLoad saved = loadProfile(w.dialogs.savePath);
    QVERIFY2(saved.profile, qPrintable(saved.error));
    ModuleProfile expected = cabinet;
    // What was saved is what the module holds, so the rate is the 9600 it runs at and not the
    // 19200 of the cabinet profile.
    setFieldValue(expected, {ProfileField::Baud}, 9600);
    expected.note = QStringLiteral("柜 3");
    expected.tool = toolNameAndVersion();
    // The time of reading cannot be known beforehand. It is copied from the loaded profile so that
    // the comparison covers the other fields, and its validity is checked separately below.
    expected.readAt = saved.profile->readAt;
    QCOMPARE(*saved.profile, expected);
    QVERIFY(saved.profile->readAt.isValid());

    // Fresh: saved again without a read, the last note offered.
    w.click("cmdSaveConfig");
    // No time is run between the click and this check: with a fresh reading there is nothing to
    // wait for, and the save ends within the click.
    QCOMPARE(w.messenger.shown.size(), 2);
    QCOMPARE(w.module.requests, 4);
    QCOMPARE(w.dialogs.notesOffered.last(), QStringLiteral("柜 3"));

    // A write from a panel makes the reading stale; so does a new open of the port.
    w.click("Command3");
    // Waits until the panel's own write has gone out as request 5. Saving earlier could still find
    // the reading fresh.
    QVERIFY(w.runUntil([&] { return w.module.requests == 5; }));
    w.click("cmdSaveConfig");
    QVERIFY(w.runUntil([&] { return w.messenger.shown.size() == 3; }));
    // The five requests so far and a new reading of four, which shows that the write made the old
    // reading unusable.
    QCOMPARE(w.module.requests, 5 + 4);
    w.click("cmdClosePort");
    w.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    // With no path given nothing is saved and no message appears, so the test has to wait for the
    // lock to go. The count of messages stays at 3.
    w.dialogs.savePath.clear();
    w.click("cmdSaveConfig");
    QVERIFY(w.runUntilReleased());
    // Four more requests although nothing was saved: the module is read before the path is asked
    // for.
    QCOMPARE(w.module.requests, 9 + 4);
    QCOMPARE(w.messenger.shown.size(), 3);
}

void tst_profilepanel::saveRefusesAnIncompleteReading() {
    ModuleWindow w;
    // Index 2 is CH3, and 9 is no sensor type that a profile can hold. The reading itself
    // succeeds; it is the saving that has to refuse it and name the field.
    w.module.model.setReg(ModuleModel::kSensorType + 2, 9);
    w.dialogs.savePath = w.dir.filePath("saved.qx40.json");
    w.click("cmdSaveConfig");
    QVERIFY(w.runUntilReleased());
    QCOMPARE(w.messenger.shown.size(), 1);
    QCOMPARE(w.messenger.shown[0].text,
             QStringLiteral("无法保存配置, 以下字段没有读到可保存的值: CH3 传感器类型"));
    // The refusal comes before the first dialog, so the user is not asked for a path or a note
    // that would be of no use.
    QVERIFY(w.dialogs.asked.isEmpty());
    QVERIFY(!QFile::exists(w.dialogs.savePath));
}

// Read first, confirm against what the module holds (address and rate left out), write, read
// back, and show the result; the window's controls show the module's values after it.
void tst_profilepanel::applyConfirmsWritesAndVerifies() {
    ModuleWindow w;
    ModuleProfile profile = cabinetProfile();
    // 200 tenths is 20.0, a value that is accepted but draws a warning. It gives the confirmation
    // exactly one warning to show, and the write still goes ahead with it.
    setFieldValue(profile, {ProfileField::Offset, 4}, 200);
    w.dialogs.openPath = w.writeProfile(profile);
    QStringList lockedAtConfirmation;
    // The buttons are recorded while the confirmation is being asked, because the lock has to hold
    // from the read before it to the end of the apply, with the dialog in between.
    w.dialogs.onConfirm = [&] { lockedAtConfirmation = w.enabledButtons(); };
    w.click("cmdApplyConfig");
    QVERIFY(w.runUntil([&] { return !w.dialogs.results.isEmpty(); }));
    QCOMPARE(w.dialogs.asked, (QStringList{"open", "confirm", "result"}));
    QCOMPARE(lockedAtConfirmation, (QStringList{"Command23", "cmdClosePort", "cmdTrend"}));

    const ApplyConfirmation& asked = w.dialogs.confirmations[0];
    QCOMPARE(asked.profilePath, w.dialogs.openPath);
    QCOMPARE(asked.warnings.size(), 1);
    QVERIFY(asked.warnings[0].contains("offsets.CH4"));
    // Only fields that differ are listed, address and rate first, then the types and the offsets
    // by channel. The address and the rate are in the difference even though the default answer
    // leaves them out of the write.
    QCOMPARE(
        diffLines(asked.diff),
        (QStringList{"站地址: 1 → 7", "波特率: 9600 → 19200", "CH3 传感器类型: K → J",
                     "CH5 传感器类型: K → N", "CH1 偏移值: 0.0 → 1.5", "CH3 偏移值: 0.0 → -0.3",
                     "CH4 偏移值: 0.0 → 20.0", "CH8 偏移值: 0.0 → 12.7"}));

    const ApplyReport& report = w.dialogs.results[0];
    // The scripted answer ticks neither box, so the headline names the two fields that were held
    // back. The registers below confirm it: the address is still 1 and the rate 9600.
    QCOMPARE(applyHeadline(report), QStringLiteral("未写入: 站地址, 波特率"));
    QCOMPARE(w.module.model.reg(ModuleModel::kOffset + 3), quint16(200));
    QCOMPARE(w.module.model.reg(ModuleModel::kStationAddress), quint16(1));
    QCOMPARE(w.module.model.baudRate(), 9600);
    QCOMPARE(w.list("Array_type_CH5"), QStringLiteral("N"));
    QCOMPARE(w.box("just8"), inRegion(QStringLiteral("12.7")));
    // The box shows the address read back from the module, 1, and not the 7 of the profile.
    QCOMPARE(w.box("fhGPRSaddr"), QStringLiteral("1"));
    QVERIFY(w.messenger.shown.isEmpty());
    QVERIFY(w.button("cmdApplyConfig")->isEnabled());

    // Cancelled at the confirmation: nothing written, the lock let go.
    const int requests = w.module.requests;
    // An answer without a value stands for a cancelled confirmation.
    w.dialogs.confirmAnswer.reset();
    w.click("cmdApplyConfig");
    QVERIFY(w.runUntilReleased());
    // The four requests are the reading that the confirmation is compared with. A write would make
    // the count higher.
    QCOMPARE(w.module.requests, requests + 4);
    QCOMPARE(w.dialogs.results.size(), 1);
}

// A profile with a bad field is refused before any request, with the field named.
void tst_profilepanel::badProfileIsRefusedWithItsField() {
    ModuleWindow w;
    QFile file(w.dir.filePath("bad.qx40.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The replacement depends on the exact spelling of the written JSON, with one blank after the
    // colon. If that changed, nothing would be replaced and the profile would be a valid one.
    file.write(profileJson(cabinetProfile()).replace("\"baud\": 19200", "\"baud\": 14400"));
    file.close();
    w.dialogs.openPath = file.fileName();
    w.click("cmdApplyConfig");
    // The profile is checked within the click, so the message is there before any time is run.
    QCOMPARE(w.messenger.shown.size(), 1);
    QVERIFY2(w.messenger.shown[0].text.contains("baud("), qPrintable(w.messenger.shown[0].text));
    QCOMPARE(w.messenger.shown[0].title, QStringLiteral("模块配置"));
    // Five seconds of virtual time give a request that was only delayed the chance to show itself
    // before the count is taken.
    w.clock.advance(5000);
    QCOMPARE(w.module.requests, 0);
    QVERIFY(w.button("Command8")->isEnabled());

    // Cancelling the file dialog does nothing at all.
    w.dialogs.openPath.clear();
    w.click("cmdApplyConfig");
    QCOMPARE(w.messenger.shown.size(), 1);
    QCOMPARE(w.module.requests, 0);
}

void tst_profilepanel::failedApplyIsReportedFieldByField() {
    ModuleWindow w;
    w.dialogs.openPath = w.writeProfile(cabinetProfile());
    // Requests 1 to 4 read, 5 writes the types, 6 the offsets.
    w.module.faults[6] = Fault::Refused;
    // The fault hits the second write, so the types are already in the module when the apply
    // stops, and the report has to tell a finished part from a failed one.
    w.click("cmdApplyConfig");
    QVERIFY(w.runUntil([&] { return !w.dialogs.results.isEmpty(); }));
    QVERIFY(w.runUntilReleased());
    const ApplyReport& report = w.dialogs.results[0];
    // The offsets go out as one block, so the failure names the whole step, CH1 to CH8. The report
    // below breaks it down to the fields that should have changed.
    QCOMPARE(failureText(*report.stoppedAt),
             QStringLiteral("CH1~CH8 偏移值: 异常应答 04 从站设备故障"));
    QStringList lines;
    // Fields that already held the wanted value are skipped, which leaves seven lines out of the
    // whole configuration.
    for (const FieldResult& result : report.results) {
        if (result.outcome != FieldOutcome::Same)
            lines.append(resultLine(result));
    }
    // Each line gives the value before, the one wanted, the one read back and the verdict. The
    // read-back takes place despite the failure: J and N are found in the module, while the
    // offsets are still 0.0.
    QCOMPARE(lines, (QStringList{"站地址: 1 → 7, 回读 1, 未写入",
                                 "波特率: 9600 → 19200, 回读 9600, 未写入",
                                 "CH3 传感器类型: K → J, 回读 J, 已写入并校验",
                                 "CH5 传感器类型: K → N, 回读 N, 已写入并校验",
                                 "CH1 偏移值: 0.0 → 1.5, 回读 0.0, 失败",
                                 "CH3 偏移值: 0.0 → -0.3, 回读 0.0, 失败",
                                 "CH8 偏移值: 0.0 → 12.7, 回读 0.0, 失败"}));
    // Four reads, two writes and the four reads of the read-back. The count leaves no room for a
    // second try of the refused write.
    QCOMPARE(w.module.requests, 6 + 4);
}

void tst_profilepanel::baudChange_data() {
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("baudOutcome");
    QTest::newRow("reopened and verified") << true << "19200"
                                           << "已写入并校验";
    QTest::newRow("left at the old rate") << false << "9600"
                                          << "已写入, 未回读";
}

// After the module's rate has changed, the port is offered to be reopened at it; reopened, the
// configuration is read again there and the rate verified.
void tst_profilepanel::baudChange() {
    QFETCH(bool, reopen);
    QFETCH(QString, rate);
    QFETCH(QString, baudOutcome);
    ModuleWindow w;
    w.dialogs.openPath = w.writeProfile(cabinetProfile());
    // Both boxes ticked, so the address and the rate are written too.
    w.dialogs.confirmAnswer = ApplyOptions{true, true};
    w.dialogs.reopenAnswer = reopen;
    w.click("cmdApplyConfig");
    QVERIFY(w.runUntil([&] { return !w.dialogs.results.isEmpty(); }));
    QVERIFY(w.runUntilReleased());
    QCOMPARE(w.dialogs.asked, (QStringList{"open", "confirm", "reopen 19200", "result"}));
    // The module has changed its rate in both rows. Only the port differs: it follows to 19200 or
    // stays at 9600, where the module can no longer be heard.
    QCOMPARE(w.module.model.baudRate(), 19200);
    QCOMPARE(w.list("Combt"), rate);
    QCOMPARE(w.serial.baud(1), rate.toInt());
    QVERIFY(w.window->oComm()->PortOpen());
    const ApplyReport& report = w.dialogs.results[0];
    // Results keep the order of the fields, with the address at index 0 and the rate at index 1.
    QCOMPARE(outcomeText(report.results[1].outcome), baudOutcome);
    QCOMPARE(report.allVerified(), reopen);
    // Four reads, three writes, four reads back and one write of the rate make 12. The rate goes
    // last because the module answers at the new one from then on. With the port reopened, another
    // reading of four makes 16.
    QCOMPARE(w.module.requests, reopen ? 4 + 3 + 4 + 1 + 4 : 4 + 3 + 4 + 1);
    QVERIFY(w.messenger.shown.isEmpty());
}

// Closing the port mid-apply ends it at once: the lock is let go, and the result says where it
// stopped.
void tst_profilepanel::closingThePortEndsTheApply() {
    ModuleWindow w;
    w.dialogs.openPath = w.writeProfile(cabinetProfile());
    // Request 5 is the write of the types. Left unanswered, it keeps the apply waiting, so that
    // closing the port falls in the middle of it.
    w.module.faults[5] = Fault::Unheard;
    w.click("cmdApplyConfig");
    QVERIFY(w.runUntil([&] { return w.module.requests == 5; }));
    w.click("cmdClosePort");
    QVERIFY(w.runUntil([&] { return !w.dialogs.results.isEmpty(); }));
    // The step that was waiting is reported as cancelled, which keeps it apart from one that got
    // no answer or was refused.
    QCOMPARE(failureText(*w.dialogs.results[0].stoppedAt),
             QStringLiteral("CH1~CH8 传感器类型: 已取消"));
    QVERIFY(w.button("Command8")->isEnabled());
    // The release cannot simply bring back the state from before the click: the port is closed
    // now, so opening and searching are possible and the profile buttons are off.
    QVERIFY(w.button("cmdOpenPort")->isEnabled() && w.button("Command1")->isEnabled());
    for (const QString& name : kProfileButtons)
        QVERIFY(!w.button(name)->isEnabled());
    QVERIFY(w.messenger.shown.isEmpty());
}

// The ending of the chosen path decides the format of the record.
void tst_profilepanel::recordFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("PDF") << "record.pdf";
    QTest::newRow("HTML") << "record.html";
}

// "报告…" reads the module afresh, temperatures included, and writes the record with the note
// and the last apply.
void tst_profilepanel::recordFiles() {
    QFETCH(QString, name);
    ModuleWindow w;
    // Index 2 is CH3. Its fault value has to appear as an error in the record and not as a
    // temperature.
    w.module.model.setReg(ModuleModel::kChannelTemperature + 2, ModuleModel::kFaultReading);
    w.dialogs.recordPath = w.dir.filePath(name);
    w.dialogs.noteAnswer = QStringLiteral("柜 3 <东>");
    w.click("cmdReport");
    QVERIFY(w.runUntil([&] { return !w.messenger.shown.isEmpty(); }));
    // The first four requests are the configuration and are skipped. The other two fetch the
    // temperatures: eight registers from 40 on for the channels, and the single register 5 for the
    // module.
    QCOMPARE(w.module.heard.mid(4), (QStringList{"00 03 00 28 00 08", "00 03 00 05 00 01"}));
    QCOMPARE(w.dialogs.asked, (QStringList{"record sheet", "报告备注", "save record"}));
    QVERIFY(w.dialogs.suggestedNames[0].endsWith(".pdf"));
    QCOMPARE(w.messenger.shown[0].text, "报告已保存: " + w.dialogs.recordPath);
    // The record's data is also written as JSON to a second file, whose path is derived from the
    // record's own.
    const QJsonObject data = readJson(recordDataPath(w.dialogs.recordPath));
    QCOMPARE(data["note"].toString(), QStringLiteral("柜 3 <东>"));
    QVERIFY(data["temps_fault"].toArray().at(2).toBool());
    QFile file(w.dialogs.recordPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // For a PDF only the signature at its start is checked here. The text on the page is checked
    // in recordDocument, on the document before it is printed.
    if (name.endsWith(".pdf")) {
        QVERIFY(content.startsWith("%PDF-"));
        return;
    }
    const QString html = QString::fromUtf8(content);
    // The note was typed with angle brackets, so it has to be in the HTML in escaped form. Left as
    // they were, the brackets would be taken for a tag and the text between them would be lost.
    for (const QString& text : {QStringLiteral("COM1, 9600 bit/s"), QStringLiteral("<td>错误</td>"),
                                QStringLiteral("<td>23.5</td>"), QStringLiteral("26.5</td>"),
                                QStringLiteral("柜 3 &lt;东&gt;"), toolNameAndVersion()})
        QVERIFY2(html.contains(text), qPrintable(text));
}

// A pipe chosen as the record is someone's: it is neither written to nor replaced.
void tst_profilepanel::recordIntoAPipeIsRefused() {
    QTemporaryDir dir;
    for (const QString& name : {QStringLiteral("record.html"), QStringLiteral("record.pdf")}) {
        const QString path = dir.filePath(name);
        // Opening a pipe for writing normally blocks until someone reads from it, so the kind of
        // file has to be found out before it is opened. Otherwise this test would hang rather than
        // fail.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QCOMPARE(saveRecord(path, {QStringLiteral("记录"), QStringLiteral("<p>记录</p>"),
                                   QStringLiteral("%1/%2")}),
                 "无法写入报告 " + path + ": 是一个管道, 不是普通文件");
        // Exists but is no regular file: the pipe is still in its place and no record has been put
        // there under its name.
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    }
}

void tst_profilepanel::noteStaysWithItsReading_data() {
    QTest::addColumn<QString>("typedAt");
    QTest::addColumn<QString>("between");
    QTest::addColumn<QString>("offered");
    // Two places to type the note and four things that can happen next give eight rows. The note
    // survives only where nothing happened in between, even though the report itself reads the
    // module again.
    for (const char* typedAt : {"cmdSaveConfig", "cmdReport"}) {
        const QString at = QLatin1String(typedAt);
        QTest::addRow("%s, then nothing", typedAt) << at << ""
                                                   << "柜 3";
        QTest::addRow("%s, then 读取配置", typedAt) << at << "read"
                                                    << "";
        QTest::addRow("%s, then the port reopened", typedAt) << at << "reopen"
                                                             << "";
        QTest::addRow("%s, then an apply", typedAt) << at << "apply"
                                                    << "";
    }
}

// A note typed for one module is offered again only while its reading is current: a plain OK
// on the next module must not file the last module's note.
void tst_profilepanel::noteStaysWithItsReading() {
    QFETCH(QString, typedAt);
    QFETCH(QString, between);
    QFETCH(QString, offered);
    ModuleWindow w;
    w.dialogs.savePath = w.dir.filePath("saved.qx40.json");
    w.dialogs.recordPath = w.dir.filePath("record.html");
    w.dialogs.noteAnswer = QStringLiteral("柜 3");
    w.click(typedAt.toLatin1().constData());
    QVERIFY(w.runUntil([&] { return w.messenger.shown.size() == 1; }));
    // One note was asked for so far, and with nothing remembered the field started empty.
    QCOMPARE(w.dialogs.notesOffered, QStringList{QString()});

    if (between == QLatin1String("read")) {
        w.click("cmdReadConfig");
        QVERIFY(w.runUntilReleased());
    } else if (between == QLatin1String("reopen")) {
        w.click("cmdClosePort");
        w.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    } else if (between == QLatin1String("apply")) {
        w.dialogs.openPath = w.writeProfile(cabinetProfile());
        w.click("cmdApplyConfig");
        QVERIFY(w.runUntil([&] { return !w.dialogs.results.isEmpty(); }));
    }
    // Without an answer the note dialog counts as cancelled. Neither button can then store a note,
    // so the second one is offered the same text as the first.
    w.dialogs.noteAnswer.reset();
    for (const char* button : {"cmdReport", "cmdSaveConfig"}) {
        // The count is taken before the click because a button may read the module first, which
        // puts off the dialog by some virtual time. A new entry shows that it has been reached.
        const qsizetype before = w.dialogs.notesOffered.size();
        w.click(button);
        QVERIFY(w.runUntil([&] { return w.dialogs.notesOffered.size() > before; }));
        QCOMPARE(w.dialogs.notesOffered.last(), offered);
        // The next button is clickable only once the lock of this run has gone.
        QVERIFY(w.runUntilReleased());
    }
}

// The record on its A4 page: every field in the document's text, on one page.
void tst_profilepanel::recordDocument() {
    CommissioningRecord record;
    record.tool = QStringLiteral("qx40tool 1.1.0");
    record.takenAt = QDateTime(QDate(2026, 12, 31), QTime(10, 15));
    record.port = QStringLiteral("COM3");
    record.portBaud = 9600;
    record.configuration = readingOf(cabinetProfile());
    // Tenths of a degree: 235 prints as 23.5, -12 as -1.2 and 1000 as 100.0. The value -2048 is
    // the fault reading and prints as 错误. The values include a zero and a negative one to cover
    // the sign and the leading zero.
    record.channelTenths = {235, -12, qint16(-2048), 0, 1000, 250, 251, 239};
    record.moduleTenths = 312;
    record.note = QStringLiteral("三号柜, 第二台");
    // After the outcome come the value wanted, the value before and the value read back. The first
    // entry wanted 127, or 12.7, and found 0 again, so it failed; the second changed type 0 to
    // type 1 and read 1 back.
    record.lastApply = {
        {{ProfileField::Offset, 8}, FieldOutcome::Failed, 127, 0, 0},
        {{ProfileField::Type, 3}, FieldOutcome::WrittenVerified, 1, 0, 1},
    };

    QBuffer pdf;
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    // The writer only supplies the page to lay out for, and nothing is printed. The order of
    // declaration matters: the buffer has to outlive the writer, and the writer the document laid
    // out for it.
    QPdfWriter writer(&pdf);
    QTextDocument document;
    layOutRecord(document, commissioningRecordText(record, Language::Chinese).html, writer);
    QCOMPARE(writer.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(writer.pageLayout().orientation(), QPageLayout::Portrait);
    QCOMPARE(document.pageCount(), 1);
    const QString text = document.toPlainText();
    // The port's rate of 9600 and the module's setting of 19200 differ on purpose, so that finding
    // both shows that neither was printed in the other's place.
    for (const char* shown : {"模块调试记录",
                              "工具版本",
                              "qx40tool 1.1.0",
                              "日期时间",
                              "2026-12-31 10:15",
                              "串口",
                              "COM3, 9600 bit/s",
                              "站地址",
                              "波特率设置",
                              "19200",
                              "模块温度(℃)",
                              "31.2",
                              "传感器类型",
                              "偏移值(℃)",
                              "温度(℃)",
                              "错误",
                              "-1.2",
                              "100.0",
                              "12.7",
                              "三号柜, 第二台",
                              "最近一次写入配置",
                              "CH8 偏移值",
                              "失败",
                              "CH3 传感器类型",
                              "已写入并校验"})
        QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
    for (int channel = 1; channel <= kChannelCount; ++channel)
        QVERIFY(text.contains(QStringLiteral("CH%1").arg(channel)));
}

// Eight channel rows with every field filled and texts without a blank to break at: on the
// A4 page no table is wider than the page, and every text is there whole, wrapped rather than
// cut off.
void tst_profilepanel::calibrationSheetFitsThePage() {
    CommissioningRecord record =
        recordOfCalibration(filledCalibration(), QStringLiteral("qx40tool 1.1.0"));
    record.sheet = filledSheet();
    // A run of 400 characters without a blank fits on no single line, so it has to be broken
    // inside the text.
    record.note = QString(400, u'注');
    // Both languages are laid out because headings of another length change the widths of the
    // columns.
    for (Language language : {Language::Chinese, Language::English}) {
        QBuffer pdf;
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        QPdfWriter writer(&pdf);
        QTextDocument document;
        layOutRecord(document, commissioningRecordText(record, language).html, writer);
        // The page's width less its margins, and the pixel of a full-width table's outer border
        // that lies on the right edge; a text that does not wrap widens the document beyond it.
        const double pageWidth = document.pageSize().width() + 1;
        // The root frame is measured as well as the tables, since a long text outside a table
        // would widen the document without any table being too wide.
        QVERIFY(document.documentLayout()->frameBoundingRect(document.rootFrame()).width() <=
                pageWidth);
        int tables = 0;
        for (QTextFrame* frame : document.rootFrame()->childFrames()) {
            // Child frames need not be tables, and the others must not count towards the number
            // checked below.
            if (!qobject_cast<QTextTable*>(frame))
                continue;
            ++tables;
            const QRectF box = document.documentLayout()->frameBoundingRect(frame);
            QVERIFY2(box.width() <= pageWidth, qPrintable(QStringLiteral("table %1: %2 > %3")
                                                              .arg(tables)
                                                              .arg(box.width())
                                                              .arg(pageWidth)));
        }
        // The sheet, the module, the reference, the check's settings, the channels, signatures.
        QCOMPARE(tables, 6);
        const QString text = document.toPlainText();
        const RecordSheet sheet = filledSheet();
        // Wrapping on the page adds no characters to the plain text, so a text that was broken
        // over several lines is still found in one piece.
        for (const QString& whole : {sheet.customer, sheet.project, sheet.referenceSerial,
                                     sheet.channelTags[0], sheet.channelTags[7], record.note})
            QVERIFY2(text.contains(whole), qPrintable(whole));
    }
}

// After a check on the open port, "报告…" makes the check's sheet from the run, sending nothing;
// once the port has been closed (another module may be next) it reads the module again.
void tst_profilepanel::recordOfTheLastCheck() {
    ModuleWindow w;
    w.dialogs.recordPath = w.dir.filePath("record.html");
    auto* panel = w.window->findChild<ProfilePanel*>();
    QVERIFY(panel);
    // The result of a check is handed straight to the panel, so no check has to be run. It belongs
    // to the port that is open now and is dropped when that port closes.
    panel->setLastCalibration(filledCalibration());
    const qsizetype heard = w.module.heard.size();
    w.click("cmdReport");
    QVERIFY(w.runUntil([&] { return !w.messenger.shown.isEmpty(); }));
    QCOMPARE(w.module.heard.size(), heard);
    QCOMPARE(w.dialogs.asked, (QStringList{"record sheet", "报告备注", "save record"}));
    // The address and the time come from the finished check. The scripted module was left at its
    // own address, and nothing was read from it here.
    QVERIFY(w.dialogs.suggestedNames[0].startsWith("qx40-addr7-20261231-101542"));
    QFile html(w.dialogs.recordPath);
    QVERIFY(html.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(html.readAll()).contains(QStringLiteral("<h2>通道校准记录</h2>")));
    const QJsonObject data = readJson(recordDataPath(w.dialogs.recordPath));
    QCOMPARE(data["channels"].toArray().size(), kChannelCount);
    // COM3 is the port noted in the check, while the window has COM1 open. This tells a record
    // made from the check from one put together from the current state.
    QCOMPARE(data["port"].toString(), QStringLiteral("COM3"));

    w.click("cmdClosePort");
    w.openPort(QStringLiteral("COM1"), QStringLiteral("9600"));
    // The old message has to go, or the wait below would end at once on it.
    w.messenger.shown.clear();
    w.click("cmdReport");
    QVERIFY(w.runUntil([&] { return !w.messenger.shown.isEmpty(); }));
    QVERIFY(w.module.heard.size() > heard);
    // The channel list is what marks a record of a check. The record made after the port was
    // reopened comes from a plain reading and has none.
    QVERIFY(!readJson(recordDataPath(w.dialogs.recordPath)).contains("channels"));
}

// The sheet's fields and the record's language come back at the next record from the
// settings; the channels' tags and the ambient temperature only while the reading they were
// typed at is current, as the note. The language chosen is the one the record is made in.
void tst_profilepanel::sheetFieldsAreRemembered() {
    ModuleWindow w;
    w.dialogs.recordPath = w.dir.filePath("record.html");
    QCOMPARE(w.dialogs.choicesOffered.size(), 0);
    // This answer ignores what is offered and returns a fully filled sheet in English, so that all
    // fields are there to be remembered.
    w.dialogs.choicesAnswer = [](const RecordChoices&) {
        return RecordChoices{filledSheet(), Language::English};
    };
    w.click("cmdReport");
    QVERIFY(w.runUntil([&] { return w.messenger.shown.size() == 1; }));
    // Nothing has been remembered yet, so the first offer is a blank sheet with the default
    // language.
    QCOMPARE(w.dialogs.choicesOffered[0], RecordChoices{});
    QCOMPARE(readJson(recordDataPath(w.dialogs.recordPath))["language"].toString(),
             QStringLiteral("en"));

    // From here the dialog hands back what it was offered, so the next offer shows what was kept
    // and adds nothing new.
    w.dialogs.choicesAnswer = [](const RecordChoices& offered) { return offered; };
    w.click("cmdReport");
    QVERIFY(w.runUntil([&] { return w.messenger.shown.size() == 2; }));
    QCOMPARE(w.dialogs.choicesOffered[1], (RecordChoices{filledSheet(), Language::English}));

    w.click("cmdReadConfig");
    QVERIFY(w.runUntilReleased());
    w.click("cmdReport");
    QVERIFY(w.runUntil([&] { return w.messenger.shown.size() == 3; }));
    RecordSheet sameSite = filledSheet();
    // A new reading may be of another module, so the values tied to the old one are gone.
    // Customer, project and the language belong to the site and stay.
    sameSite.ambientTenths.reset();
    sameSite.channelTags = {};
    QCOMPARE(w.dialogs.choicesOffered[2], (RecordChoices{sameSite, Language::English}));
    // Cancelling the sheet writes nothing.
    w.dialogs.choicesAnswer = [](const RecordChoices&) { return std::nullopt; };
    const QStringList askedBefore = w.dialogs.asked;
    w.click("cmdReport");
    // Waits for the dialog first. Waiting for the release alone could not show that the dialog had
    // been reached.
    QVERIFY(w.runUntil([&] { return w.dialogs.asked.size() > askedBefore.size(); }));
    QVERIFY(w.runUntilReleased());
    // Only the sheet was asked for: cancelling it ends the report before the note and the path.
    QCOMPARE(w.dialogs.asked.mid(askedBefore.size()), QStringList{"record sheet"});
    QCOMPARE(w.messenger.shown.size(), 3);
}

// The real sheet dialog: prefilled, the language a list, OK off while the ambient temperature
// is no number, every field one line.
void tst_profilepanel::recordSheetDialog() {
    RecordSheet sheet = filledSheet();
    // The ambient temperature may be left empty, and OK has to be on in that state. Only a text
    // that is no usable number turns it off.
    sheet.ambientTenths.reset();
    RecordSheetDialog dialog({sheet, Language::Chinese});
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    auto* ambient = dialog.findChild<QLineEdit*>(QStringLiteral("ambient"));
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("customer"))->text(), sheet.customer);
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("channelTag8"))->text(),
             sheet.channelTags[7]);
    QVERIFY(ambient->text().isEmpty() && ok->isEnabled());
    // Each text fails in its own way: no number, two decimal points, an exponent, and a plain
    // number beyond what the field takes.
    for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("23.5.1"),
                                 QStringLiteral("1e3"), QStringLiteral("5000")}) {
        ambient->setText(typed);
        QVERIFY2(!ok->isEnabled(), qPrintable(typed));
    }
    // Blanks around the number are allowed, and the decimal point is that of the locale. The value
    // -3.25 is -32.5 tenths and becomes -33, rounded away from zero.
    ambient->setText(QStringLiteral(" -3") + QLocale().decimalPoint() + QStringLiteral("25 "));
    QVERIFY(ok->isEnabled());
    auto* language = dialog.findChild<QComboBox*>(QStringLiteral("language"));
    QCOMPARE(language->currentText(), QStringLiteral("中文"));
    language->setCurrentIndex(language->findText(QStringLiteral("English")));
    dialog.findChild<QLineEdit*>(QStringLiteral("tag"))->setText(QStringLiteral("  TT-9 "));
    // A paste of several lines: the settings file keeps a field a line.
    auto* customer = dialog.findChild<QLineEdit*>(QStringLiteral("customer"));
    // Inserted as a paste would be, at the cursor of the emptied field. The line break inside
    // turns into one blank and the one at the end disappears, which gives Example Co. Plant 2.
    customer->clear();
    customer->insert(QStringLiteral("Example Co.\r\nPlant 2\n"));
    sheet.ambientTenths = -33;
    sheet.tag = QStringLiteral("TT-9");
    sheet.customer = QStringLiteral("Example Co. Plant 2");
    QCOMPARE(dialog.choices(), (RecordChoices{sheet, Language::English}));
}

// The real confirmation: the changes listed, the address and the rate left out until ticked,
// and a box only for a value that differs.
void tst_profilepanel::confirmationDialog() {
    ModuleReading module;
    // The address differs from the profile's 7 and the rate equals its 19200, so one box has to be
    // offered and the other has to be off.
    setFieldValue(module, {ProfileField::StationAddress}, 3);
    setFieldValue(module, {ProfileField::Baud}, 19200);
    for (int i = 0; i < kChannelCount; ++i) {
        setFieldValue(module, {ProfileField::Type, i + 1}, 0);
        setFieldValue(module, {ProfileField::Offset, i + 1}, 0);
    }
    const ApplyConfirmation confirmation{
        QStringLiteral("/tmp/cabinet.qx40.json"), profileDiff(cabinetProfile(), module), {}};
    QtProfileDialogs dialogs;
    QString changes;
    bool addressOffered = false;
    // The flags start at the opposite of what is expected. If the timer's code stops early, the
    // checks at the end fail instead of passing on untouched values.
    bool baudOffered = true;
    bool tickedByDefault = true;
    // confirmApply does not return until its dialog closes, so the work on the dialog is queued
    // beforehand and runs inside the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* address = dialog->findChild<QCheckBox*>(QStringLiteral("includeStationAddress"));
        auto* baud = dialog->findChild<QCheckBox*>(QStringLiteral("includeBaud"));
        changes = dialog->findChild<QPlainTextEdit*>(QStringLiteral("changes"))->toPlainText();
        addressOffered = address->isEnabled();
        baudOffered = baud->isEnabled();
        tickedByDefault = address->isChecked() || baud->isChecked();
        address->setChecked(true);
        dialog->accept();
    });
    const std::optional<ApplyOptions> options = dialogs.confirmApply(confirmation);
    QVERIFY(options);
    QVERIFY(options->includeStationAddress && !options->includeBaud);
    QVERIFY(addressOffered && !baudOffered && !tickedByDefault);
    // The address is missing from the list although 3 differs from 7: it has a box of its own and
    // is not written unless that is ticked.
    QCOMPARE(changes, QStringLiteral("CH3 传感器类型: K → J\nCH5 传感器类型: K → N\n"
                                     "CH1 偏移值: 0.0 → 1.5\nCH3 偏移值: 0.0 → -0.3\n"
                                     "CH8 偏移值: 0.0 → 12.7"));

    // Closing the window counts as a cancel and gives no options at all, which is not the same as
    // options with both boxes off.
    QTimer::singleShot(0, this, [] { QApplication::activeModalWidget()->close(); });
    QVERIFY(!dialogs.confirmApply(confirmation));
}

void tst_profilepanel::noteDialogKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("accepted");
    // Qt has two key codes here: Key_Return for the main key and Key_Enter for the one on the
    // keypad, which also carries the keypad modifier. A shortcut made for one alone would miss the
    // other.
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return)
                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Enter (keypad)")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)
        << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
}

// The note is several lines: Return starts a new one, Ctrl+Return (or the keypad's Enter) takes
// the note, and the label says so.
void tst_profilepanel::noteDialogKeys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, accepted);
    QtProfileDialogs dialogs;
    QString label;
    bool focused = false;
    bool stillOpen = false;
    QTimer::singleShot(0, this, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // Whatever fails below, the dialog does not stay open.
        const auto close = qScopeGuard([dialog] { dialog->close(); });
        // A widget has the focus only in an active window, so the focus check and the typing have
        // to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        label = dialog->findChild<QLabel*>()->text();
        auto* text = dialog->findChild<QPlainTextEdit*>();
        QVERIFY(text);
        focused = text->hasFocus();
        QTest::keyClicks(text, QStringLiteral("cabinet 2"));
        QTest::keyClick(text, Qt::Key(key), modifiers);
        // The key is handled before keyClick returns, and taking the note hides the dialog at
        // once. Whether it is still visible therefore tells if the key was taken as OK.
        stillOpen = dialog->isVisible();
        // After a plain Return more text is typed, to show that the cursor is on a new line.
        // Ctrl+Return then ends the dialog, or note() would not return.
        if (stillOpen) {
            QTest::keyClicks(text, QStringLiteral("left"));
            QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
        }
    });
    const std::optional<QString> note = dialogs.note(QStringLiteral("报告备注"), QString());
    QCOMPARE(label, QStringLiteral("备注 (Ctrl+Enter 确定):"));
    QVERIFY(focused);
    QCOMPARE(stillOpen, !accepted);
    QVERIFY(note);
    // The key that takes the note leaves no line break in it, while the plain Return is kept as
    // one.
    QCOMPARE(*note, accepted ? QStringLiteral("cabinet 2") : QStringLiteral("cabinet 2\nleft"));
}

// The real result table: red only where the module refused a write or the read-back shows another
// value; a write whose outcome is unknown says so, and is not shown as failed.
void tst_profilepanel::resultDialogKeepsRedForWhatIsKnownToHaveFailed() {
    ApplyReport report;
    // One row for each kind of outcome. The second has no value read back, so it is not known
    // whether the write arrived, and that must not look like a failure.
    report.results = {
        {{ProfileField::Type, 3}, FieldOutcome::WrittenVerified, 1, 0, 1},
        {{ProfileField::Offset, 1}, FieldOutcome::Unconfirmed, 15, 0, std::nullopt},
        {{ProfileField::Offset, 8}, FieldOutcome::Failed, 127, 0, 0},
    };
    QtProfileDialogs dialogs;
    QStringList verdicts;
    QList<bool> red;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* table = dialog->findChild<QTableWidget*>();
        QVERIFY(table);
        for (int row = 0; row < table->rowCount(); ++row) {
            // The verdict is in the last column, found by the number of columns so that another
            // column before it does not break the test.
            const QTableWidgetItem* verdict = table->item(row, table->columnCount() - 1);
            verdicts.append(verdict->text());
            red.append(verdict->foreground().color() == QColor(Qt::red));
        }
        dialog->accept();
    });
    dialogs.showApplyResult(report);
    QCOMPARE(verdicts, (QStringList{"已写入并校验", "未确认", "失败"}));
    // The rows keep the order of the results, so only the third, which wanted 12.7 and read back
    // 0.0, is red.
    QCOMPARE(red, (QList<bool>{false, false, true}));
}

// Supplies main() with the application object that widgets need. The moc file is included below it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_profilepanel)
#include "tst_profilepanel.moc"
