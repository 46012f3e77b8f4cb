#pragma once

#include "protocol/codec.h"
#include "sim/modulemodel.h"
#include "support/scriptedserial.h"

#include <QStringList>

#include <map>

// The simulator's register model behind a scripted port, answering 5 ms after each request at
// its own rate only (a baud write moves it), with faults at chosen requests.
struct ScriptedModule {
    // What becomes of the request of a given number (from 1).
    enum class Fault {
        // Lost on the way: the module never hears it.
        Unheard,
        // The module acts on it, but its answer is lost.
        AnswerLost,
        // The module answers with exception 04 and changes nothing.
        Refused,
        // The module answers kLateMs after it, past the queue's deadline.
        Late,
    };
    // Later than a one-register read's deadline at 9600 bit/s (2516 ms), within the quiet window
    // after it.
    static constexpr int kLateMs = 3000;

    explicit ScriptedModule(ScriptedSerialLibrary& serial, int port = 1) {
        serial.setPeer(port, [this, &serial](int at, int baud, const QByteArray& written) {
            ++requests;
            heard.append(Module1::GetHEXString(written.left(written.size() - 2)));
            const auto fault = faults.find(requests);
            if (baud != model.baudRate() ||
                (fault != faults.end() && fault->second == Fault::Unheard))
                return;
            const bool refused = fault != faults.end() && fault->second == Fault::Refused;
            const QByteArray reply = refused
                                         ? Module1::WithCRC(QByteArray::fromHex("00") +
                                                            char(written.at(1) | 0x80) + char(0x04))
                                         : model.handleRequest(written);
            const bool late = fault != faults.end() && fault->second == Fault::Late;
            if (fault == faults.end() || fault->second != Fault::AnswerLost)
                serial.deliverAfter(at, late ? kLateMs : 5, reply);
        });
    }

    ModuleModel model;
    std::map<int, Fault> faults;
    int requests = 0;
    // Every request as hex command text, in the order sent.
    QStringList heard;
};
