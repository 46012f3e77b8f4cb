#include "windowfixture.h"

#include <QPlainTextEdit>

QStringList WindowFixture::monitorLines() const {
    return find<QPlainTextEdit>("txtMonitor")->toPlainText().split(u'\n');
}
