/*
 * Saves, applies and prints module settings through the window's buttons, then checks the files,
 * the apply reports and the boxes. The dialogs are scripted through live->dialogs: paths and
 * answers have to be set before the click that leads to the question, and finished applies are
 * collected in its results list. A saved or applied profile travels through a file in the shared
 * temporary directory, while each window has its own simulator. Since both apply and save run on
 * after the click, the tests wait for a result or a message before they look at anything else.
 */
#include "profiles/profilejson.h"
#include "protocol/textrules.h"
#include "support/livewindow.h"
#include "support/profiles.h"
#include "support/simprocess.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Generous: a loaded machine only makes the test slower. An apply that meets a missing reply
// waits out one deadline of about 2.6 s.
constexpr int kWaitMs = 30000;

// Writes through a panel button and waits for the module's answer.
bool writeWith(SimulatorWindow& w, const QString& button) {
    // The log is cumulative, so the answer is recognised by its growth from this count. The result
    // is false if no answer comes within kWaitMs.
    const int before = w.repliesLogged();
    w.click(button);
    return QTest::qWaitFor([&] { return w.repliesLogged() == before + 1; }, kWaitMs);
}

// Clears the note, the time of reading and the tool, which differ between two savings of equal
// settings, so that == compares the settings alone. The argument is a copy, and the caller's
// profile stays as it was.
ModuleProfile profileWithoutOrigin(ModuleProfile profile) {
    profile.note.clear();
    profile.readAt = QDateTime();
    profile.tool.clear();
    return profile;
}

} // namespace

// Profiles against the module simulator on a pseudo-terminal: a profile saved from one module
// and applied to another reads back as saved, and a failed apply is reported as the module
// shows it.
class tst_e2e_profile : public QObject {
    Q_OBJECT
private slots:
    void savedProfileReadsBackIdenticallyOnTheNextModule();
    void failedApply_data();
    void failedApply();
    void baudChangeVerifiedAtTheNewRate();
    void recordAsPdf();

private:
    // Lives as long as the test object and is removed with it. The tests use different file names,
    // so they do not disturb each other.
    QTemporaryDir m_dir;
};

void tst_e2e_profile::savedProfileReadsBackIdenticallyOnTheNextModule() {
    const QString first = m_dir.filePath(QStringLiteral("first.qx40.json"));
    {
        // The block ends the first window before the next module is used, so the file is the only
        // way for the values to get there.
        SimulatorWindow w;
        QVERIFY(w.open());
        w.click(QStringLiteral("Command56"));
        for (auto [list, type] :
             {std::pair{"Array_type_CH1", "N"}, {"Array_type_CH3", "J"}, {"Array_type_CH8", "B"}}) {
            auto* types = w.find<QComboBox>(QLatin1String(list));
            types->setCurrentIndex(types->findText(QLatin1String(type)));
        }
        // Each write is waited for before the next one starts, so the one extra reply that
        // writeWith() looks for belongs to its own button.
        QVERIFY(writeWith(w, QStringLiteral("Command55")));
        const QString separator = userDecimalSeparator();
        w.find<QLineEdit>(QStringLiteral("just2"))->setText("1" + separator + "5");
        w.find<QLineEdit>(QStringLiteral("just8"))->setText("-12" + separator + "8");
        QVERIFY(writeWith(w, QStringLiteral("Command19")));
        w.find<QLineEdit>(QStringLiteral("fhGPRSaddr"))->setText(QStringLiteral("12"));
        QVERIFY(writeWith(w, QStringLiteral("Command21")));

        w.live->dialogs.savePath = first;
        w.live->dialogs.noteAnswer = QStringLiteral("柜 1");
        w.click(QStringLiteral("cmdSaveConfig"));
        QTRY_COMPARE_WITH_TIMEOUT(w.live->messenger.shown.size(), 1, kWaitMs);
        QCOMPARE(w.live->messenger.shown[0].text, "配置已保存: " + first);
    }
    // The profile is empty when loading fails, and error then holds the reason.
    const ProfileLoad saved = loadProfile(first);
    QVERIFY2(saved.profile, qPrintable(saved.error));
    QCOMPARE(fieldValue(*saved.profile, {ProfileField::StationAddress}), quint16(12));
    // Types are stored as numbers by channel: N is 7 at CH1, J is 1 at CH3 and B is 6 at CH8; the
    // untouched channels stay at 0.
    QCOMPARE(rowValues(*saved.profile, ProfileField::Type), (QVector<int>{7, 0, 1, 0, 0, 0, 0, 6}));
    // Offsets are stored in tenths of a degree: 1.5 typed in just2 becomes 15 in second place, and
    // -12.8 in just8 becomes -128 in eighth.
    QCOMPARE(rowValues(*saved.profile, ProfileField::Offset),
             (QVector<int>{0, 15, 0, 0, 0, 0, 0, -128}));

    SimulatorWindow next;
    QVERIFY(next.open());
    next.live->dialogs.openPath = first;
    // The answers have to let address 12 through to the second module as well, or the comparison
    // of the two profiles at the end would fail.
    next.live->dialogs.confirmAnswer = ApplyOptions{true, false};
    next.click(QStringLiteral("cmdApplyConfig"));
    QTRY_COMPARE_WITH_TIMEOUT(next.live->dialogs.results.size(), 1, kWaitMs);
    const ApplyReport& report = next.live->dialogs.results[0];
    QVERIFY2(report.allVerified(), qPrintable(applyHeadline(report)));
    QCOMPARE(applyHeadline(report), QStringLiteral("配置已写入并校验"));

    const QString second = m_dir.filePath(QStringLiteral("second.qx40.json"));
    next.live->dialogs.savePath = second;
    // The report can be there before the window has released its buttons, and a click on a
    // disabled button does nothing.
    QTRY_VERIFY_WITH_TIMEOUT(next.find<QWidget>(QStringLiteral("cmdSaveConfig"))->isEnabled(),
                             kWaitMs);
    next.click(QStringLiteral("cmdSaveConfig"));
    QTRY_COMPARE_WITH_TIMEOUT(next.live->messenger.shown.size(), 1, kWaitMs);
    const ProfileLoad readBack = loadProfile(second);
    QVERIFY2(readBack.profile, qPrintable(readBack.error));
    // Compares two readings, one from each module, so a value lost in writing, reading or the file
    // shows up here.
    QCOMPARE(profileWithoutOrigin(*readBack.profile), profileWithoutOrigin(*saved.profile));
}

void tst_e2e_profile::failedApply_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QString>("stoppedAt");
    // An outcome is written as field key, "=", outcome text. In the first row the types are
    // already in the module when the offsets fail; in the second the apply stops at the types, so
    // the offsets are not sent.
    QTest::addColumn<QStringList>("outcomes");
    // The module is read, the types written, then the offsets, then all read back.
    QTest::newRow("offsets refused")
        << QStringList{"--exception-at", "1:001001F4"} << "CH1~CH8 偏移值: 异常应答 04 从站设备故障"
        << QStringList{"types.CH2=已写入并校验", "offsets.CH4=失败"};
    // The module wrote the types but its answer went missing: the read-back shows them.
    QTest::newRow("types answer missing")
        << QStringList{"--drop-at", "1:00100258"} << "CH1~CH8 传感器类型: 无应答"
        << QStringList{"types.CH2=已写入并校验", "offsets.CH4=未写入"};
}

void tst_e2e_profile::failedApply() {
    QFETCH(QStringList, simulator);
    QFETCH(QString, stoppedAt);
    QFETCH(QStringList, outcomes);
    ModuleProfile profile;
    // With CH2's type and CH4's offset as the only values that differ from a fresh module's zeros,
    // two fields at most can end up as something other than Same.
    setRow(profile, ProfileField::Type, {0, 2, 0, 0, 0, 0, 0, 0});
    setRow(profile, ProfileField::Offset, {0, 0, 0, -7, 0, 0, 0, 0});
    const QString path = m_dir.filePath(QStringLiteral("failing.qx40.json"));
    // saveProfile() returns something that tests true when it fails, so the negation means that
    // the file was written.
    QVERIFY(!saveProfile(path, profile));

    SimulatorWindow w(simulator);
    QVERIFY(w.open());
    w.live->dialogs.openPath = path;
    w.click(QStringLiteral("cmdApplyConfig"));
    QTRY_COMPARE_WITH_TIMEOUT(w.live->dialogs.results.size(), 1, kWaitMs);
    const ApplyReport& report = w.live->dialogs.results[0];
    // Empty after an apply that ran through; here it names the step that failed and why.
    QVERIFY(report.stoppedAt);
    QCOMPARE(failureText(*report.stoppedAt), stoppedAt);
    // The read-back runs even though a write failed, and it has to succeed, because the outcomes
    // below rest on what the module really holds.
    QVERIFY(!report.readBackFailure);
    QStringList shown;
    for (const FieldResult& result : report.results) {
        // Fields that already had the wanted value are left out, which keeps the expected lists
        // down to the two changed fields.
        if (result.outcome != FieldOutcome::Same)
            shown.append(fieldKey(result.field) + u'=' + outcomeText(result.outcome));
    }
    QCOMPARE(shown, outcomes);
    QVERIFY(w.live->messenger.shown.isEmpty());
    // A failed apply must not leave the panels locked, so a read button has to become usable
    // again.
    QTRY_VERIFY_WITH_TIMEOUT(w.find<QWidget>(QStringLiteral("Command8"))->isEnabled(), kWaitMs);
}

// The module answers at its new rate only; the port reopened there reads the rate back.
void tst_e2e_profile::baudChangeVerifiedAtTheNewRate() {
    ModuleProfile profile;
    setFieldValue(profile, {ProfileField::Baud}, 19200);
    const QString path = m_dir.filePath(QStringLiteral("fast.qx40.json"));
    QVERIFY(!saveProfile(path, profile));
    SimulatorWindow w;
    QVERIFY(w.open());
    w.live->dialogs.openPath = path;
    w.live->dialogs.confirmAnswer = ApplyOptions{false, true};
    // Agrees to reopen the port at the new rate; without that the module could not be heard and
    // the rate could not be read back.
    w.live->dialogs.reopenAnswer = true;
    w.click(QStringLiteral("cmdApplyConfig"));
    QTRY_COMPARE_WITH_TIMEOUT(w.live->dialogs.results.size(), 1, kWaitMs);
    // The order matters: the question about reopening comes after the confirmation, and the result
    // is shown last, once the new rate has been checked.
    QCOMPARE(w.live->dialogs.asked, (QStringList{"open", "confirm", "reopen 19200", "result"}));
    const ApplyReport& report = w.live->dialogs.results[0];
    QCOMPARE(applyHeadline(report), QStringLiteral("配置已写入并校验"));
    // Combt is the rate of the window's port and bt the rate read from the module, so the two have
    // to agree.
    QCOMPARE(w.find<QComboBox>(QStringLiteral("Combt"))->currentText(), QStringLiteral("19200"));
    QCOMPARE(w.find<QComboBox>(QStringLiteral("bt"))->currentText(), QStringLiteral("19200"));
    QVERIFY(w.live->messenger.shown.isEmpty());
}

void tst_e2e_profile::recordAsPdf() {
    SimulatorWindow w({QStringLiteral("--fault"), QStringLiteral("3")});
    QVERIFY(w.open());
    w.live->dialogs.recordPath = m_dir.filePath(QStringLiteral("record.pdf"));
    w.click(QStringLiteral("cmdReport"));
    QTRY_COMPARE_WITH_TIMEOUT(w.live->messenger.shown.size(), 1, kWaitMs);
    QCOMPARE(w.live->messenger.shown[0].text, "报告已保存: " + w.live->dialogs.recordPath);
    QFile pdf(w.live->dialogs.recordPath);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A PDF starts with these five bytes. The check covers the kind of file, not its contents.
    QVERIFY(pdf.read(5) == "%PDF-");
    // The boxes show the fresh reading the record was made of.
    QCOMPARE(w.find<QLineEdit>(QStringLiteral("CH3"))->text(), QStringLiteral("错误"));
}

QTEST_MAIN(tst_e2e_profile)
#include "tst_e2e_profile.moc"
