/*
 * Runs a port search from the button press to its result. The press blanks the panels, takes the
 * request lock and lends the port object and the timer to a new scanner. The scanner's signals
 * drive the rest: attempts are logged, replies are judged, and the closing signal gives back the
 * line, the search button and the lock.
 */
#include "app/searchcontroller.h"

#include "app/portpanel.h"
#include "autodetect/searchreply.h"
#include "panels/devicepanel.h"
#include "platform/timer.h"
#include "protocol/codec.h"
#include "protocol/replycycle.h"
#include "serial/ccomm.h"

// The panel list is kept by reference, so the caller's vector must outlive this object.
SearchController::SearchController(Platform& platform, ReplyCycle& cycle, Timer& Timer1,
                                   PortPanel& portPanel, const std::vector<DevicePanel*>& panels,
                                   Log log, QObject* parent)
    : QObject(parent), m_platform(platform), m_cycle(cycle), m_timer1(Timer1),
      m_portPanel(portPanel), m_panels(panels), m_log(std::move(log)) {}

SearchController::~SearchController() {
    releaseScanner();
}

bool SearchController::Searching() const {
    return m_oAC && m_oAC->Searching();
}

void SearchController::makeIdleScanner() {
    releaseScanner();
    m_oAC = newScanner();
}

cAutoComm* SearchController::newScanner() {
    auto* scanner = new cAutoComm(m_platform);
    connect(scanner, &cAutoComm::StartDetect, this, &SearchController::oAC_StartDetect);
    connect(scanner, &cAutoComm::EndDetect, this, &SearchController::oAC_EndDetect);
    // This has to be a direct call: the scanner reads `isContinue` as soon as its emit returns.
    connect(scanner, &cAutoComm::RecvData, this, &SearchController::oAC_RecvData);
    connect(scanner, &cAutoComm::AllOK, this, &SearchController::oAC_AllOK);
    return scanner;
}

void SearchController::releaseScanner() {
    if (!m_oAC)
        return;
    // Deletion comes later, so the signals are cut now and a replaced scanner can't report into
    // the next search.
    disconnect(m_oAC, nullptr, this, nullptr);
    // The scanner may be the caller, inside its own tick: it goes once that tick has returned.
    m_oAC->deleteLater();
    m_oAC = nullptr;
}

void SearchController::Command1_Click() {
    for (DevicePanel* panel : m_panels)
        panel->clearForSearch();
    const QByteArray probe = Module1::BuildFrame(SearchReply::kProbeRequest).value();
    m_portPanel.setSearchEnabled(false);
    lockRequests();
    m_cycle.lendLineToSearch();
    releaseScanner();
    m_oAC = newScanner();
    m_oAC->InitComm(m_comm, &m_timer1, probe);
    // A raw network port is tried at the rate chosen: the tool cannot set its server's.
    if (const std::optional<int> rate = m_portPanel.chosenRate())
        m_oAC->SetFixedRate(*rate);
    m_oAC->StartAutoDetect();
}

void SearchController::lockRequests() {
    // Only the step from 0 to 1 locks; a second holder just raises the count to 2.
    if (m_requestLocks++ > 0)
        return;
    for (DevicePanel* panel : m_panels)
        panel->lockRequests();
    m_portPanel.lockOpen();
}

void SearchController::unlockRequests() {
    // An unlock without a holder is ignored; going from 2 to 1 keeps everything locked, and from 1
    // to 0 releases it.
    if (m_requestLocks == 0 || --m_requestLocks > 0)
        return;
    for (DevicePanel* panel : m_panels)
        panel->unlockRequests();
    emit requestsUnlocked();
}

void SearchController::oAC_StartDetect(int CurCommPort, int CurBaudrate) {
    m_log(tr("开始检测: COM-%1, 波特率 = %2").arg(CurCommPort).arg(CurBaudrate));
}

void SearchController::oAC_EndDetect(int CurCommPort, int CurBaudrate, bool isOK) {
    m_log(tr("完成检测: COM-%1, 波特率 = %2, %3")
              .arg(CurCommPort)
              .arg(CurBaudrate)
              .arg(isOK ? tr("通讯正常") : tr("通讯超时")));
}

void SearchController::oAC_RecvData(QByteArray& outData, bool& isContinue) {
    m_log(tr("收到: \r\n    %1").arg(Module1::GetHEXString(outData)));
    if (!m_oAC)
        return;
    // True sends the scanner on to its next attempt; false makes it finish, which leads to
    // oAC_AllOK.
    isContinue = !SearchReply::isModuleAnswer(outData, m_oAC->ProbeFrame());
    if (isContinue)
        return;
    m_portPanel.showFound(m_oAC->ComPort(), m_oAC->Baudrate());
}

void SearchController::oAC_AllOK() {
    m_log(tr("检测完成!"));
    releaseScanner();
    // The line is taken back before the lock opens, so no panel can send while it is still lent.
    m_cycle.takeLineBack();
    m_portPanel.setSearchEnabled(true);
    unlockRequests();
}
