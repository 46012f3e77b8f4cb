#include "panels/devicepanel.h"

#include "protocol/replycycle.h"

void DevicePanel::send(int curCmd, const QString& hexCommandText) {
    m_cycle.submit(curCmd, hexCommandText);
}
