/*
 * Writes output lines to a descriptor and turns SIGINT and SIGTERM into a Qt signal. The handler
 * puts the signal number into a pipe, the notifier wakes the event loop, and onNotice reads it and
 * emits stopRequested. The pipe is shared by the whole process, so one StopSignals may be
 * installed at a time.
 */
#include "ctl/ctlio.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace Ctl {

namespace {

// Written by the signal handler, read by the notifier: the only safe way out of a handler.
int noticePipe[2] = {-1, -1};

void onStopSignal(int signal) {
    const char number = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(noticePipe[1], &number, 1);
}

} // namespace

bool Output::lines(const QStringList& texts) {
    if (m_broken)
        return false;
    QByteArray bytes;
    for (const QString& text : texts)
        bytes += text.toUtf8() + '\n';
    // A write may take only part of the bytes, so the loop continues from what was accepted.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n >= 0) {
            done += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        m_broken = true;
        if (onBroken)
            onBroken();
        return false;
    }
    return true;
}

StopSignals::StopSignals(QObject* parent) : QObject(parent) {}

StopSignals::~StopSignals() {
    // A negative descriptor means nothing is installed, so the signal settings are left alone.
    if (noticePipe[0] < 0)
        return;
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::close(noticePipe[0]);
    ::close(noticePipe[1]);
    noticePipe[0] = noticePipe[1] = -1;
}

bool StopSignals::install() {
    if (::pipe(noticePipe) != 0)
        return false;
    auto* notifier = new QSocketNotifier(noticePipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &StopSignals::onNotice);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarts interrupted system calls where the system allows it.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

void StopSignals::onNotice() {
    char number = 0;
    if (::read(noticePipe[0], &number, 1) == 1)
        m_received = number;
    emit stopRequested();
}

int conclude(const Ending& ending) {
    // Raising the signal with its default action lets the parent see a death by signal. The return
    // below serves only if that did not end the process: SIGINT, 2, gives 130.
    if (ending.signal == 0)
        return ending.exitCode;
    ::signal(ending.signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, ending.signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(ending.signal);
    return 128 + ending.signal;
}

} // namespace Ctl
