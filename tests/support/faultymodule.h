#pragma once

#include "protocol/codec.h"
#include "sim/modulemodel.h"
#include "sim/simoptions.h"
#include "support/scriptedserial.h"
#include "support/virtualtime.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <utility>

// The simulator's module behind a scripted port in virtual time, with the line faults that
// decide whether and when a reply goes: the reply delays (by request pattern), lost replies,
// another unit's frames (of the pending answer's shape with foreignShape) and the stall that
// catches up. Every write is checked against the registers it replaces: a write of a value the
// module did not hold there is a value the tool showed wrongly and sent back.
struct FaultyModule {
    FaultyModule(VirtualClock& clock, ScriptedSerialLibrary& serial, const LineFaults& faults,
                 int port = 1)
        : m_clock(clock), m_serial(serial), m_faults(faults), m_port(port) {
        serial.setPeer(port, [this](int, int baud, const QByteArray& written) {
            if (baud == model.baudRate())
                hear(written);
        });
        if (faults.foreignEveryMs > 0)
            scheduleForeign();
    }

    // The requests (numbered from 1) whose reply was lost, or went out later than `ms` after
    // them (held in a stall, or delayed).
    QSet<int> unansweredWithin(int ms) const {
        QSet<int> late;
        for (int number = 1; number <= requests; ++number) {
            if (!m_replyDelays.contains(number) || m_replyDelays.value(number) > ms)
                late.insert(number);
        }
        return late;
    }

    ModuleModel model;
    int requests = 0;
    int writes = 0;
    int foreignFrames = 0;
    QStringList wrongWrites;

private:
    void hear(const QByteArray& request) {
        checkWrite(request);
        const QByteArray reply = model.handleRequest(request);
        if (reply.isEmpty())
            return;
        const int number = ++requests;
        m_lastRequest = request;
        if (m_faults.dropsReplyTo(request))
            return;
        if (m_faults.stallAt > 0 && number == m_faults.stallAt) {
            m_stallEnds = m_clock.now() + m_faults.stallForMs;
            m_heldUntil = m_stallEnds;
        }
        // Held in the stall: answered in order once it is over, each its reply delay after the
        // one before.
        if (m_clock.now() < m_stallEnds) {
            m_heldUntil += m_faults.replyDelayFor(request);
            m_replyDelays.insert(number, int(m_heldUntil - m_clock.now()));
            m_serial.deliverAfter(m_port, m_heldUntil - m_clock.now(), reply);
            return;
        }
        const int delay = m_faults.replyDelayFor(request);
        m_replyDelays.insert(number, delay);
        m_serial.deliverAfter(m_port, delay, reply);
    }

    void checkWrite(const QByteArray& request) {
        if (request.size() < 8 || request.at(0) != 0)
            return;
        const quint8 function = quint8(request.at(1));
        if (function != 0x06 && function != 0x10)
            return;
        ++writes;
        const auto word = [&request](int at) {
            return quint16((quint8(request.at(at)) << 8) | quint8(request.at(at + 1)));
        };
        const int first = word(2);
        const int count = function == 0x06 ? 1 : word(4);
        for (int i = 0; i < count; ++i) {
            const int at = function == 0x06 ? 4 : 7 + 2 * i;
            if (at + 1 >= request.size() - 2)
                return;
            if (word(at) != model.reg(first + i))
                wrongWrites << QStringLiteral("%1: register %2 held %3")
                                   .arg(Module1::GetHEXString(request))
                                   .arg(first + i, 4, 16, QLatin1Char('0'))
                                   .arg(model.reg(first + i));
        }
    }

    void scheduleForeign() {
        m_clock.schedule(m_faults.foreignEveryMs, &m_context, [this] {
            ++foreignFrames;
            m_serial.deliver(m_port, LineFaults::foreignFrame(
                                         m_faults.foreignShape ? m_lastRequest : QByteArray()));
            scheduleForeign();
        });
    }

    VirtualClock& m_clock;
    ScriptedSerialLibrary& m_serial;
    LineFaults m_faults;
    int m_port;
    QObject m_context;
    QByteArray m_lastRequest;
    qint64 m_stallEnds = -1;
    qint64 m_heldUntil = -1;
    // How long after its request each reply went out.
    QHash<int, int> m_replyDelays;
};
