/*
 * Turns the monitor box and the panel table into string lists.
 */
#include "windowfixture.h"

#include "panels/devicepanels.h"

#include <QPlainTextEdit>

QStringList WindowFixture::monitorLines() const {
    // An empty box gives one empty line, not an empty list.
    return find<QPlainTextEdit>("txtMonitor")->toPlainText().split(u'\n');
}

QStringList WindowFixture::panelFrameNames() {
    QStringList names;
    for (const DevicePanelEntry& entry : devicePanelTable())
        names << QLatin1String(entry.frame.name);
    return names;
}
