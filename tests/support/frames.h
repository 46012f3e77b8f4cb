#pragma once

#include "protocol/codec.h"

#include <QByteArray>

// A frame of the line from its hex bytes ("00 03 02 00 01", blanks optional), its CRC appended.
inline QByteArray crcFrame(const char* payloadHex) {
    return Module1::WithCRC(QByteArray::fromHex(payloadHex));
}
