#include "app/commandline.h"

#include "profiles/toolversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace Module1 {

std::optional<int> answerInformationOptions(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Commissioning tool for the QX40-K thermocouple transmitter module: the\n"
                       "module's readings and settings in a window, every frame in hex, and a\n"
                       "search for the port and rate at which a module answers.\n"
                       "Qt's own options (-platform NAME, -display DISPLAY, -style STYLE) are\n"
                       "taken as every Qt program takes them. The module from a shell or a\n"
                       "script: qx40ctl(1)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Qt's options are unknown here; only the two answered here are looked for.
    parser.parse(arguments);
    // --help-all, which the parser adds beside --help, gets the same text: Qt's options are
    // named in the description.
    const bool helpAsked = parser.isSet(help) || parser.isSet(QStringLiteral("help-all"));
    if (!helpAsked && !parser.isSet(version))
        return std::nullopt;
    // Qt Core alone, for the usage line's program name: no window system is started.
    const QCoreApplication core(argc, argv);
    const QString text = helpAsked ? parser.helpText() : toolNameAndVersion() + u'\n';
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
}

} // namespace Module1
