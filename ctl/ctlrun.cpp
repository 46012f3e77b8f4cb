#include "ctl/ctlrun.h"

#include "acquisition/csvrecorder.h"
#include "ctl/ctlarguments.h"
#include "ctl/ctlformat.h"
#include "ctl/ctlsession.h"
#include "profiles/profileapplier.h"
#include "profiles/profilejson.h"
#include "protocol/codec.h"
#include "protocol/pendingcodes.h"
#include "protocol/replymatch.h"
#include "protocol/textrules.h"
#include "serial/portreport.h"
#include "serial/rates.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <csignal>
#include <unistd.h>

namespace Ctl {

namespace {

// One command on an open session.
class Runner {
public:
    Runner(const Invocation& invocation, Output& out, Output& err, CtlSession& session)
        : m_invocation(invocation), m_out(out), m_err(err), m_session(session),
          m_separator(userDecimalSeparator()) {}

    int exec();

private:
    int ports();
    int search();
    int read();
    int write();
    int profileSave();
    int profileApply();
    int profileDiff();
    int raw();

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
        return notAnswered(failure.kind, failure.request, failure.exceptionCode);
    }
    void print(const QString& json, const QStringList& text) {
        if (m_invocation.json)
            m_out.line(json);
        else
            m_out.lines(text);
    }
    void complain(const QString& message) { m_err.line(QStringLiteral("qx40ctl: ") + message); }

    const Invocation& m_invocation;
    Output& m_out;
    Output& m_err;
    CtlSession& m_session;
    const QString m_separator;
};

int Runner::exec() {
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
        complain(QStringLiteral("no reply to %1 within %2 ms on %3 at %4 bit/s")
                     .arg(request)
                     .arg(waited)
                     .arg(m_session.lineName())
                     .arg(m_session.rate()));
        break;
    }
    case RequestOutcome::Exception:
        complain(QStringLiteral("exception reply to %1: %2")
                     .arg(request, ReplyMatch::exceptionText(exceptionCode)));
        break;
    case RequestOutcome::Answered:
    case RequestOutcome::Cancelled:
        break;
    }
    return kNoReply;
}

int Runner::ports() {
    QStringList denied;
    const QVector<PortEntry> entries = m_session.openablePorts(denied);
    if (!denied.isEmpty())
        complain(noPermissionLine(denied));
    if (entries.isEmpty())
        complain(QStringLiteral("no serial port can be opened"));
    print(portsJson(entries), portsText(entries));
    return kDone;
}

int Runner::search() {
    const std::optional<CtlSession::Found> found =
        m_session.search(m_invocation.searchPorts, m_invocation.searchRates);
    if (m_session.stopped())
        return kDone;
    if (!found) {
        complain(QStringLiteral("no module answered"));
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
        code = notAnswered(outcome, readRequest(part));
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
    QVector<ReadPart> requests = m_invocation.parts;
    if (!m_invocation.csvPath.isEmpty()) {
        if (!recorder.start(m_invocation.csvPath)) {
            complain(recorder.errorString());
            return kUsage;
        }
        // A recording's row holds the temperatures and the module temperature together.
        for (ReadPart part : {ReadPart::Temps, ReadPart::Module}) {
            if (!requests.contains(part))
                requests.append(part);
        }
    }
    if (!open())
        return kPortUnavailable;
    const bool watching = m_invocation.watchMs.has_value();
    int code = kDone;
    QElapsedTimer roundClock;
    for (int round = 1;; ++round) {
        roundClock.start();
        ReadValues values;
        values.sample.time = QDateTime::currentDateTime();
        if (readParts(requests, values) != kDone)
            code = kNoReply;
        if (m_session.stopped())
            break;
        print(readJson(m_invocation.parts, values, watching),
              readText(m_invocation.parts, values, watching, m_separator));
        recorder.append(values.sample);
        if (recordingFailed)
            return kUsage;
        if (!watching || (m_invocation.count && round >= *m_invocation.count))
            break;
        // Rounds start a period apart; one that took longer is followed at once.
        const qint64 left = *m_invocation.watchMs - roundClock.elapsed();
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
    if (written.kind != RequestOutcome::Answered)
        return notAnswered(written, write.request);
    if (write.newRate) {
        if (!Rates::libraryCode(*write.newRate)) {
            complain(QStringLiteral("the module answers at %1 bit/s from now on, which a serial "
                                    "port cannot be set to: not verified")
                         .arg(*write.newRate));
            return kVerifyFailed;
        }
        if (!m_session.reopen(*write.newRate))
            return kPortUnavailable;
    }
    const QString readBack = readRequest(write.readBack);
    const RequestOutcome read = m_session.request(readCode(write.readBack), readBack);
    if (read.kind != RequestOutcome::Answered)
        return notAnswered(read, readBack);
    ReadValues values;
    takeReadReply(values, write.readBack, read.reply);
    print(readJson({write.readBack}, values, false),
          readText({write.readBack}, values, false, m_separator));
    int code = kDone;
    for (const auto& [field, wanted] : write.expected) {
        const std::optional<int> held = fieldValue(values.configuration, field);
        if (held == wanted)
            continue;
        complain(QStringLiteral("read-back shows %1 = %2, not %3")
                     .arg(fieldKey(field),
                          held ? fieldValueText(field, *held) : QStringLiteral("nothing"),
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
            missing.append(fieldKey(field));
        complain(QStringLiteral("the module shows no value a profile can hold for %1")
                     .arg(missing.join(QStringLiteral(", "))));
        return kNoReply;
    }
    if (const std::optional<QString> error = saveProfile(m_invocation.profilePath, *profile)) {
        complain(QStringLiteral("%1: %2").arg(m_invocation.profilePath, *error));
        return kUsage;
    }
    print(QStringLiteral("{\"saved\": %1}").arg(jsonString(m_invocation.profilePath)),
          {QStringLiteral("profile saved: %1").arg(m_invocation.profilePath)});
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
    const QVector<FieldDiff> diff = ::profileDiff(*profile, read->configuration);
    const QStringList lines = diffLines(diff);
    print(diffJson(diff),
          lines.isEmpty() ? QStringList{QStringLiteral("the module holds the profile")} : lines);
    return lines.isEmpty() ? kDone : kVerifyFailed;
}

int Runner::profileApply() {
    const std::optional<ModuleProfile> profile = loadProfileFile();
    if (!profile)
        return kUsage;
    if (m_invocation.applyOptions.includeBaud && !Rates::libraryCode(profile->baud)) {
        complain(QStringLiteral("%1: baud %2 cannot be set on a serial port, so the module "
                                "could not be verified at it: leave out --with-baud")
                     .arg(m_invocation.profilePath)
                     .arg(profile->baud));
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
    if (!settle(applier))
        return kDone;
    if (dryPlan) {
        print(planJson(*dryPlan),
              dryPlan->isEmpty()
                  ? QStringList{QStringLiteral("nothing to write: the module holds the profile")}
                  : planText(*dryPlan));
        return kDone;
    }
    if (report->readFailure)
        return notAnswered(*report->readFailure);
    std::optional<RequestFailure> failure =
        report->stoppedAt ? report->stoppedAt : report->readBackFailure;
    // The module answers at its new rate only: the baud setting is verified by a read there.
    if (const std::optional<int> rate = report->newBaud()) {
        if (!m_session.reopen(*rate))
            return kPortUnavailable;
        const std::optional<ModuleSnapshot> later = readConfiguration(applier);
        if (!later)
            return kDone;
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

} // namespace

Ending run(const QStringList& arguments) {
    Output out(STDOUT_FILENO);
    Output err(STDERR_FILENO);
    const Parsed parsed = parseArguments(arguments, userDecimalSeparator());
    if (!parsed.invocation) {
        err.lines({QStringLiteral("qx40ctl: ") + parsed.error,
                   QStringLiteral("qx40ctl --help lists the commands and options.")});
        return {kUsage, 0};
    }
    const Invocation& invocation = *parsed.invocation;
    if (invocation.command == Command::Help || invocation.command == Command::Version) {
        out.line(invocation.command == Command::Help ? helpText() : versionText());
        return {kDone, 0};
    }

    StopSignals stopSignals;
    if (!stopSignals.install()) {
        err.line(QStringLiteral("qx40ctl: cannot watch for signals"));
        return {kUsage, 0};
    }
    int exitCode = kDone;
    {
        CtlSession session(invocation.line, err, invocation.verbose);
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &session, &CtlSession::stop);
        out.onBroken = [&session] { session.stop(); };
        exitCode = Runner(invocation, out, err, session).exec();
    }
    if (stopSignals.received())
        return {exitCode, stopSignals.received()};
    if (out.broken())
        return {exitCode, SIGPIPE};
    return {exitCode, 0};
}

} // namespace Ctl
