#include "ctl/ctlrun.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    const Ctl::Ending ending = [&] {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("qx40ctl"));
        return Ctl::run(QCoreApplication::arguments().mid(1));
    }();
    return Ctl::conclude(ending);
}
