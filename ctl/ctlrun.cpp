#include "ctl/ctlrun.h"

#include "acquisition/csvrecorder.h"
#include "acquisition/poller.h"
#include "ctl/ctlarguments.h"
#include "ctl/ctlformat.h"
#include "ctl/ctlsession.h"
#include "platform/regularfile.h"
#include "platform/timer.h"
#include "profiles/calibrationrunner.h"
#include "profiles/profileapplier.h"
#include "profiles/profilejson.h"
#include "profiles/toolversion.h"
#include "protocol/codec.h"
#include "protocol/pendingcodes.h"
#include "protocol/replymatch.h"
#include "protocol/textrules.h"
#include "serial/portreport.h"
#include "serial/rates.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <deque>
#include <limits>
#include <memory>

#include <csignal>
#include <unistd.h>

namespace Ctl {

namespace {

// One command on an open session.
class Runner {
public:
    Runner(const Invocation& invocation, Output& out, Output& err, CtlSession& session,
           const RecordWriter& writeRecord)
        : m_invocation(invocation), m_out(out), m_err(err), m_session(session),
          m_writeRecord(writeRecord), m_separator(userDecimalSeparator()) {}

    int exec();

private:
    int run();
    int ports();
    int search();
    int read();
    int write();
    int profileSave();
    int profileApply();
    int profileDiff();
    int raw();
    int calibrate();

    // Reads the parts in turn into `values`; kNoReply when one was not answered. A read that
    // got no reply ends the round: the module has gone quiet.
    int readParts(const QVector<ReadPart>& parts, ReadValues& values);
    // Reads the module's configuration; none when the run was stopped meanwhile.
    std::optional<ModuleSnapshot> readConfiguration(ProfileApplier& applier);
    // Runs events until the applier is idle; false when the run was stopped meanwhile.
    bool settle(ProfileApplier& applier);
    std::optional<ModuleProfile> loadProfileFile();
    bool open() { return m_session.open(m_invocation.line.rate); }

    // Says on stderr how a request ended that was not answered; the exit code for it.
    int notAnswered(RequestOutcome::Kind kind, const QString& request, quint8 exceptionCode = 0);
    int notAnswered(const RequestOutcome& outcome, const QString& request) {
        return notAnswered(outcome.kind, request, outcome.exceptionCode);
    }
    int notAnswered(const RequestFailure& failure) {
        return notAnswered(failure.kind, failure.request.text(), failure.exceptionCode);
    }
    void print(const QString& json, const QStringList& text) {
        if (m_invocation.json)
            m_out.line(json);
        else
            m_out.lines(text);
    }
    void complain(const QString& message) { m_err.line(QStringLiteral("qx40ctl: ") + message); }
    // Says on stderr how far a write stopped by a signal came.
    void interrupted(const WriteRequest& write, FieldOutcome outcome);

    const Invocation& m_invocation;
    Output& m_out;
    Output& m_err;
    CtlSession& m_session;
    const RecordWriter& m_writeRecord;
    const QString m_separator;
};

int Runner::exec() {
    const int code = run();
    // A line lost after its open counts as one that could not be opened: what was under way on
    // it ended unanswered, which says nothing of the module.
    return m_session.lineLost() ? kPortUnavailable : code;
}

int Runner::run() {
    switch (m_invocation.command) {
    case Command::Ports:
        return ports();
    case Command::Search:
        return search();
    case Command::Read:
        return read();
    case Command::Write:
        return write();
    case Command::ProfileSave:
        return profileSave();
    case Command::ProfileApply:
        return profileApply();
    case Command::ProfileDiff:
        return profileDiff();
    case Command::Raw:
        return raw();
    case Command::Calibrate:
        return calibrate();
    case Command::Help:
    case Command::Version:
        break;
    }
    Q_UNREACHABLE();
}

int Runner::notAnswered(RequestOutcome::Kind kind, const QString& request, quint8 exceptionCode) {
    switch (kind) {
    case RequestOutcome::NoReply: {
        const int waited = m_session.cycle().lastDeadlineMs();
        complain(QCoreApplication::translate("Ctl", "%1: %2 ms 内无应答 (%3, %4 bit/s)")
                     .arg(request)
                     .arg(waited)
                     .arg(m_session.lineName())
                     .arg(m_session.rate()));
        break;
    }
    case RequestOutcome::Unmatched:
        complain(QCoreApplication::translate(
                     "Ctl", "%1: 应答无法对应 (%2, %3 bit/s): 一次接收中有多个应答")
                     .arg(request, m_session.lineName())
                     .arg(m_session.rate()));
        break;
    case RequestOutcome::Exception:
        complain(QCoreApplication::translate("Ctl", "%1: 异常应答 %2")
                     .arg(request, ReplyMatch::exceptionText(exceptionCode)));
        break;
    case RequestOutcome::Answered:
    case RequestOutcome::LateAnswer:
    case RequestOutcome::Cancelled:
        break;
    }
    return kNoReply;
}

void Runner::interrupted(const WriteRequest& write, FieldOutcome outcome) {
    QVector<ProfileField> fields;
    for (const auto& [field, wanted] : write.expected)
        fields.append(field);
    complain(QCoreApplication::translate("Ctl", "已中断: %1: %2")
                 .arg(fieldsSubject(fields), outcomeText(outcome)));
}

int Runner::ports() {
    QStringList denied;
    const QVector<PortEntry> entries = m_session.openablePorts(denied);
    if (!denied.isEmpty())
        complain(noPermissionLine(denied));
    if (entries.isEmpty())
        complain(QCoreApplication::translate("Ctl", "没有可以打开的串口"));
    print(portsJson(entries), portsText(entries));
    return kDone;
}

int Runner::search() {
    const std::optional<CtlSession::Found> found =
        m_session.search(m_invocation.searchPorts, m_invocation.searchRates);
    if (m_session.stopped())
        return kDone;
    if (!found) {
        complain(QCoreApplication::translate("Ctl", "没有模块应答"));
        return kNoReply;
    }
    print(searchJson(found->port, found->device, found->rate),
          {searchText(found->port, found->device, found->rate)});
    return kDone;
}

int Runner::readParts(const QVector<ReadPart>& parts, ReadValues& values) {
    int code = kDone;
    for (ReadPart part : parts) {
        const RequestOutcome outcome = m_session.request(readCode(part), readRequest(part));
        if (outcome.kind == RequestOutcome::Answered) {
            takeReadReply(values, part, outcome.reply);
            continue;
        }
        code = notAnswered(outcome, readRequest(part).text());
        if (outcome.kind != RequestOutcome::Exception)
            break;
    }
    return code;
}

int Runner::read() {
    CsvRecorder recorder;
    bool recordingFailed = false;
    QObject::connect(&recorder, &CsvRecorder::failed, &m_session,
                     [this, &recordingFailed](const QString& message) {
                         complain(message);
                         recordingFailed = true;
                     });
    const QVector<ReadPart>& parts = m_invocation.parts;
    const bool recording = !m_invocation.csvPath.isEmpty();
    if (recording && !recorder.start(m_invocation.csvPath)) {
        complain(recorder.errorString());
        return kUsage;
    }
    // The temperatures are polled as the window polls them; a recording's row holds both.
    const PollReads reads{recording || parts.contains(ReadPart::Temps),
                          recording || parts.contains(ReadPart::Module)};
    QVector<ReadPart> settings;
    for (ReadPart part : parts) {
        if (part != ReadPart::Temps && part != ReadPart::Module)
            settings.append(part);
    }
    if (!open())
        return kPortUnavailable;
    const bool watching = m_invocation.watchMs.has_value();
    // How many rounds; 0 for rounds until stopped.
    const int rounds = watching ? m_invocation.count.value_or(0) : 1;
    int code = kDone;
    // A poll that got no reply: the module has gone quiet, so the round reads nothing more.
    bool quiet = false;
    std::deque<PollSample> samples;
    std::unique_ptr<Poller> poller;
    if (reads.channels || reads.module) {
        poller =
            std::make_unique<Poller>(m_session.cycle(), m_session.createTimer(), m_session.ticks());
        poller->setReads(reads);
        // A single read polls once: its period never comes.
        poller->setPeriodMs(m_invocation.watchMs.value_or(std::numeric_limits<int>::max()));
        QObject::connect(
            poller.get(), &Poller::requestMissed, &m_session,
            [this, &code, &quiet](const QString& request, const RequestOutcome& outcome) {
                code = notAnswered(outcome, request);
                quiet = quiet || outcome.kind == RequestOutcome::NoReply;
            });
        QObject::connect(poller.get(), &Poller::sampleTaken, &m_session,
                         [this, &samples, &poller, rounds](const PollSample& sample) {
                             samples.push_back(sample);
                             // The last round's poll is the last: no other goes out after it.
                             if (rounds > 0 && poller->pollsTaken() >= rounds)
                                 poller->stop();
                             m_session.wake();
                         });
        poller->start();
    }
    QElapsedTimer roundClock;
    for (int round = 1;; ++round) {
        roundClock.start();
        ReadValues values;
        if (poller) {
            while (samples.empty() && m_session.waitForWake()) {
            }
            // A poll cancelled (the line lost) takes no sample.
            if (m_session.stopped() || samples.empty())
                break;
            values.sample = samples.front();
            samples.pop_front();
        } else {
            values.sample.time = QDateTime::currentDateTime();
        }
        if (!quiet && readParts(settings, values) != kDone)
            code = kNoReply;
        quiet = false;
        if (m_session.stopped())
            break;
        print(readJson(parts, values, watching), readText(parts, values, watching, m_separator));
        recorder.append(values.sample);
        if (recordingFailed)
            return kUsage;
        if (round == rounds)
            break;
        // Without a poll, rounds start a period apart; one that took longer is followed at once.
        const qint64 left = poller ? 0 : *m_invocation.watchMs - roundClock.elapsed();
        if (left > 0 && !m_session.pause(int(left)))
            break;
        if (m_session.stopped())
            break;
    }
    return code;
}

int Runner::write() {
    const WriteRequest& write = *m_invocation.write;
    if (!open())
        return kPortUnavailable;
    const RequestOutcome written = m_session.request(PendingCodes::kWrite, write.request);
    if (m_session.stopped()) {
        // Stopped while the write awaited its answer: it may have landed or not.
        interrupted(write, FieldOutcome::Unconfirmed);
        return kDone;
    }
    if (written.kind != RequestOutcome::Answered)
        return notAnswered(written, write.request);
    if (write.newRate) {
        if (!Rates::libraryCode(*write.newRate)) {
            complain(QCoreApplication::translate(
                         "Ctl", "模块此后以 %1 bit/s 应答, 串口不支持此速率: 未校验")
                         .arg(*write.newRate));
            return kVerifyFailed;
        }
        if (!m_session.reopen(*write.newRate))
            return kPortUnavailable;
    }
    const ModbusRequest readBack = readRequest(write.readBack);
    const RequestOutcome read = m_session.request(readCode(write.readBack), readBack);
    if (m_session.stopped()) {
        interrupted(write, FieldOutcome::Unverified);
        return kDone;
    }
    // Answered but not verified: the documented code for a read-back that could not be made.
    if (read.kind != RequestOutcome::Answered) {
        notAnswered(read, readBack.text());
        return kVerifyFailed;
    }
    ReadValues values;
    takeReadReply(values, write.readBack, read.reply);
    print(readJson({write.readBack}, values, false),
          readText({write.readBack}, values, false, m_separator));
    int code = kDone;
    for (const auto& [field, wanted] : write.expected) {
        const std::optional<int> held = fieldValue(values.configuration, field);
        if (held == wanted)
            continue;
        complain(QCoreApplication::translate("Ctl", "回读为 %1 = %2, 而非 %3")
                     .arg(fieldLabel(field), shownValueText(field, held),
                          fieldValueText(field, wanted)));
        code = kVerifyFailed;
    }
    return code;
}

bool Runner::settle(ProfileApplier& applier) {
    while (applier.isBusy() && m_session.waitForWake()) {
    }
    return !m_session.stopped();
}

std::optional<ModuleSnapshot> Runner::readConfiguration(ProfileApplier& applier) {
    std::optional<ModuleSnapshot> snapshot;
    const QMetaObject::Connection taken =
        QObject::connect(&applier, &ProfileApplier::readFinished, &m_session,
                         [this, &snapshot](const ModuleSnapshot& done) {
                             snapshot = done;
                             m_session.wake();
                         });
    applier.read(ProfileApplier::ReadScope::Configuration);
    const bool settled = settle(applier);
    QObject::disconnect(taken);
    if (!settled)
        return std::nullopt;
    return snapshot;
}

std::optional<ModuleProfile> Runner::loadProfileFile() {
    const ProfileLoad load = loadProfile(m_invocation.profilePath);
    if (!load.profile) {
        complain(QStringLiteral("%1: %2").arg(m_invocation.profilePath, load.error));
        return std::nullopt;
    }
    for (const QString& warning : load.warnings)
        complain(QStringLiteral("%1: %2").arg(m_invocation.profilePath, warning));
    return load.profile;
}

int Runner::profileSave() {
    // A file that cannot be written is said before the module is read for it.
    if (const std::optional<QString> refusal = profileSaveRefusal(m_invocation.profilePath)) {
        complain(QStringLiteral("%1: %2").arg(m_invocation.profilePath, *refusal));
        return kUsage;
    }
    if (!open())
        return kPortUnavailable;
    ProfileApplier applier(m_session.cycle());
    const std::optional<ModuleSnapshot> read = readConfiguration(applier);
    if (!read)
        return kDone;
    if (read->failure)
        return notAnswered(*read->failure);
    const std::optional<ModuleProfile> profile = profileFromReading(
        read->configuration, QString(), QDateTime::currentDateTime(), versionText());
    if (!profile) {
        QStringList missing;
        for (ProfileField field : fieldsMissingForProfile(read->configuration))
            missing.append(fieldLabel(field));
        complain(QCoreApplication::translate("Ctl", "模块的 %1 没有配置文件能保存的值")
                     .arg(missing.join(QStringLiteral(", "))));
        return kNoReply;
    }
    if (const std::optional<QString> error = saveProfile(m_invocation.profilePath, *profile)) {
        complain(QStringLiteral("%1: %2").arg(m_invocation.profilePath, *error));
        return kUsage;
    }
    print(QStringLiteral("{\"saved\": %1}").arg(jsonString(m_invocation.profilePath)),
          {QCoreApplication::translate("Ctl", "配置已保存: %1").arg(m_invocation.profilePath)});
    return kDone;
}

int Runner::profileDiff() {
    const std::optional<ModuleProfile> profile = loadProfileFile();
    if (!profile)
        return kUsage;
    if (!open())
        return kPortUnavailable;
    ProfileApplier applier(m_session.cycle());
    const std::optional<ModuleSnapshot> read = readConfiguration(applier);
    if (!read)
        return kDone;
    if (read->failure)
        return notAnswered(*read->failure);
    // What a default apply writes, so that a diff after it confirms it.
    const QVector<FieldDiff> diff =
        ::profileDiff(*profile, read->configuration, m_invocation.applyOptions);
    print(diffJson(diff), diffText(diff));
    return diffLines(diff).isEmpty() ? kDone : kVerifyFailed;
}

int Runner::profileApply() {
    const std::optional<ModuleProfile> profile = loadProfileFile();
    if (!profile)
        return kUsage;
    if (m_invocation.applyOptions.includeBaud &&
        !Rates::libraryCode(fieldValue(*profile, {ProfileField::Baud}))) {
        complain(QCoreApplication::translate(
                     "Ctl", "%1: 串口不支持波特率 %2, 无法以此速率校验模块: 请去掉 "
                            "--with-baud")
                     .arg(m_invocation.profilePath)
                     .arg(fieldValue(*profile, {ProfileField::Baud})));
        return kUsage;
    }
    if (!open())
        return kPortUnavailable;
    ProfileApplier applier(m_session.cycle());
    const ApplyOptions& options = m_invocation.applyOptions;
    // A dry run stops at the confirmation with the plan made from what the module holds.
    std::optional<QVector<PlannedWrite>> dryPlan;
    QObject::connect(&applier, &ProfileApplier::confirmationNeeded, &m_session,
                     [&](const ModuleProfile& wanted, const ModuleReading& current) {
                         if (!m_invocation.dryRun) {
                             applier.confirm(options);
                             return;
                         }
                         dryPlan = applyPlan(wanted, current, options);
                         applier.cancel();
                         m_session.wake();
                     });
    std::optional<ApplyReport> report;
    QObject::connect(&applier, &ProfileApplier::applyFinished, &m_session,
                     [this, &report](const ApplyReport& done) {
                         report = done;
                         m_session.wake();
                     });
    applier.apply(*profile);
    if (!settle(applier)) {
        // Stopped: the applier ended with what it knew then. Once writes went out, each field
        // is said as far as it is known, the one cut off unconfirmed.
        if (report && !report->readFailure && !report->states.isEmpty())
            print(applyJson(report->results, false), applyText(report->results, m_separator));
        return kDone;
    }
    if (dryPlan) {
        print(planJson(*dryPlan),
              dryPlan->isEmpty()
                  ? QStringList{QCoreApplication::translate("Ctl", "模块已与配置相同, 未写入")}
                  : planText(*dryPlan));
        return kDone;
    }
    if (report->readFailure)
        return notAnswered(*report->readFailure);
    std::optional<RequestFailure> failure =
        report->stoppedAt ? report->stoppedAt : report->readBackFailure;
    // The module answers at its new rate only: the baud setting is verified by a read there.
    if (const std::optional<int> rate = report->newBaud()) {
        // Cut off here, the fields are said as the read-back before the baud write showed them.
        const auto sayResults = [this, &report] {
            print(applyJson(report->results, false), applyText(report->results, m_separator));
        };
        if (!m_session.reopen(*rate)) {
            sayResults();
            return kPortUnavailable;
        }
        const std::optional<ModuleSnapshot> later = readConfiguration(applier);
        if (!later) {
            sayResults();
            return kDone;
        }
        report->takeLaterReading(later->configuration);
        if (!failure)
            failure = later->failure;
    }
    const bool verified = applyVerified(report->results);
    print(applyJson(report->results, verified), applyText(report->results, m_separator));
    if (failure)
        return notAnswered(*failure);
    return verified ? kDone : kVerifyFailed;
}

int Runner::raw() {
    if (!open())
        return kPortUnavailable;
    const QString& request = m_invocation.rawRequest;
    const RequestOutcome outcome = m_session.request(PendingCodes::kWrite, request);
    if (outcome.kind == RequestOutcome::Answered || outcome.kind == RequestOutcome::Exception) {
        print(rawJson(Module1::BuildFrame(request).value(), outcome.reply),
              {Module1::GetHEXString(outcome.reply)});
    }
    if (outcome.kind != RequestOutcome::Answered)
        return notAnswered(outcome, request);
    return kDone;
}

int Runner::calibrate() {
    // A record that cannot be written is told before the run, not after minutes of it.
    const QString& recordPath = m_invocation.recordPath;
    if (!recordPath.isEmpty()) {
        if (const std::optional<QString> reason = notRegularFileReason(recordPath)) {
            complain(
                QCoreApplication::translate("Ctl", "无法写入报告 %1: %2").arg(recordPath, *reason));
            return kUsage;
        }
    }
    if (!open())
        return kPortUnavailable;
    // The run polls as `read temps --watch` does, at the window's default period.
    Poller poller(m_session.cycle(), m_session.createTimer(), m_session.ticks());
    CalibrationRunner runner(m_session.cycle(), poller, m_session.createTimer());
    runner.setLine(m_session.lineName(), m_session.rate());
    std::optional<CalibrationResult> result;
    QObject::connect(&runner, &CalibrationRunner::finished, &m_session,
                     [this, &result](const CalibrationResult& done) {
                         result = done;
                         m_session.wake();
                     });
    // What the run is doing, on stderr: a default run waits for stability for a while.
    QObject::connect(&runner, &CalibrationRunner::stepChanged, &m_session,
                     [this](CalibrationRunner::Step step) {
                         m_err.line(QStringLiteral("qx40ctl: ") + CalibrationTexts::stepText(step));
                     });
    runner.start(m_invocation.calibration);
    while (runner.isRunning() && m_session.waitForWake()) {
    }
    // Stopped (a signal, the reader gone): the result says what the run left in the module.
    runner.cancel();
    print(calibrationJson(*result), calibrationText(*result, m_separator));
    // The sheet of whatever the run found, a stopped run's too: it says how far it came. The
    // operator's fields are left blank, to be filled in on the printed sheet.
    if (!recordPath.isEmpty()) {
        const CommissioningRecord record = recordOfCalibration(*result, toolNameAndVersion());
        if (const std::optional<QString> error =
                m_writeRecord(recordPath, record, m_invocation.recordLanguage)) {
            complain(*error);
            return kUsage;
        }
    }
    if (m_session.stopped())
        return kDone;
    // Offsets written that no read-back confirmed outweigh the silence that caused them.
    for (const ChannelCalibration& channel : result->channels) {
        if (channel.adjustment == ChannelCalibration::Adjustment::NotVerified) {
            if (result->failure)
                notAnswered(*result->failure);
            return kVerifyFailed;
        }
    }
    if (result->failure)
        return notAnswered(*result->failure);
    return result->passed() ? kDone : kVerifyFailed;
}

} // namespace

bool recordRequested(const QStringList& arguments) {
    const Parsed parsed = parseArguments(arguments, userDecimalSeparator());
    return parsed.invocation && !parsed.invocation->recordPath.isEmpty();
}

Ending run(const QStringList& arguments, const RecordWriter& writeRecord) {
    Output out(STDOUT_FILENO);
    Output err(STDERR_FILENO);
    const Parsed parsed = parseArguments(arguments, userDecimalSeparator());
    if (!parsed.invocation) {
        err.lines({QStringLiteral("qx40ctl: ") + parsed.error,
                   QCoreApplication::translate("Ctl", "qx40ctl --help 列出命令和选项。")});
        return {kUsage, 0};
    }
    const Invocation& invocation = *parsed.invocation;
    if (invocation.command == Command::Help || invocation.command == Command::Version) {
        out.line(invocation.command == Command::Help ? helpText() : versionText());
        return {kDone, 0};
    }

    StopSignals stopSignals;
    if (!stopSignals.install()) {
        err.line(QCoreApplication::translate("Ctl", "qx40ctl: 无法监视信号"));
        return {kUsage, 0};
    }
    int exitCode = kDone;
    {
        CtlSession session(invocation.line, err, invocation.verbose);
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &session, &CtlSession::stop);
        out.onBroken = [&session] { session.stop(); };
        exitCode = Runner(invocation, out, err, session, writeRecord).exec();
    }
    if (stopSignals.received())
        return {exitCode, stopSignals.received()};
    if (out.broken())
        return {exitCode, SIGPIPE};
    return {exitCode, 0};
}

} // namespace Ctl
