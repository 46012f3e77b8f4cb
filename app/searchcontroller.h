#pragma once

#include "autodetect/cautocomm.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class DevicePanel;
class Platform;
class PortPanel;
class ReplyCycle;
class Timer;
class cComm;

// The search "自动查找" as the main window runs it: the probe, the scanner it borrows the port
// object and Timer1 to, the monitor lines of its attempts, the found port and rate shown in the
// port panel, and the request lock that keeps every other sender off the line meanwhile.
class SearchController : public QObject {
    Q_OBJECT
public:
    // Appends one line to the window's monitor box.
    using Log = std::function<void(const QString&)>;

    // `panels` are the window's device panels, blanked when a search starts and locked while it
    // runs; `Timer1` is lent to each search.
    SearchController(Platform& platform, ReplyCycle& cycle, Timer& Timer1, PortPanel& portPanel,
                     const std::vector<DevicePanel*>& panels, Log log, QObject* parent = nullptr);
    ~SearchController() override;

    // The port object each search borrows; the window attaches it when it loads.
    void attach(cComm* oComm) { m_comm = oComm; }
    // An idle scanner, held from the window's load until the first search replaces it.
    void makeIdleScanner();
    // Lets the scanner go, as the window closes.
    void releaseScanner();

    // The search button's press: a new scanner tries every port and rate.
    void Command1_Click();

    // A search or a profile run relies on nothing else using the port until it ends: every
    // panel's buttons and the open button are locked meanwhile (the search button is off while a
    // port is open). The lock is released when its last holder lets go; requestsUnlocked then
    // gives the port controls back.
    void lockRequests();
    void unlockRequests();

    cAutoComm* oAC() const { return m_oAC; }
    bool Searching() const;

signals:
    void requestsUnlocked();

private:
    cAutoComm* newScanner();
    void oAC_StartDetect(int CurCommPort, int CurBaudrate);
    void oAC_EndDetect(int CurCommPort, int CurBaudrate, bool isOK);
    void oAC_RecvData(QByteArray& outData, bool& isContinue);
    void oAC_AllOK();

    Platform& m_platform;
    ReplyCycle& m_cycle;
    Timer& m_timer1;
    PortPanel& m_portPanel;
    const std::vector<DevicePanel*>& m_panels;
    const Log m_log;
    QPointer<cComm> m_comm;
    // Not a child: a scanner can be inside its own tick when the search ends or the window goes,
    // so it is only ever released with deleteLater.
    QPointer<cAutoComm> m_oAC;
    // Holders of the request lock: a search, a profile run.
    int m_requestLocks = 0;
};
