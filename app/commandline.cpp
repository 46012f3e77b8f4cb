/*
 * Decides from the program's arguments whether it prints something and ends or goes on to open its
 * window. The argc/argv overload converts the arguments, passes them to the QStringList overload
 * and prints the answer it gets. That second function does the parsing and prints nothing itself,
 * returning the text for each stream and the exit code. In both, an empty optional means that the
 * program should carry on.
 */
#include "app/commandline.h"

#include "profiles/toolversion.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace Module1 {

namespace {

// The options Qt's application objects take for themselves, with one dash or two: those that take
// a value, then the switches.
const char* const kQtValueOptions[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowtitle",
    "qwindowicon",
    "session",
    "display",
    "geometry",
    "title",
    "icon",
    "name",
    "style",
    "stylesheet",
    "qmljsdebugger",
};
const char* const kQtSwitches[] = {"reverse", "widgetcount", "testability",
                                   "nograb",  "dograb",      "sync"};

// Qt's options are declared only so that the parser accepts them; their values are not read here.
// takesValue matters: without a value name, the "offscreen" of "-platform offscreen" would count
// as a positional argument and be refused.
void addQtOption(QCommandLineParser& parser, const char* name, bool takesValue) {
    QCommandLineOption option(QString::fromLatin1(name));
    if (takesValue)
        option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

} // namespace

std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments,
                                                   CommandLineChoices& choices) {
    QCommandLineParser parser;
    // Qt's options are words after one dash ("-platform offscreen"), so every option is read so.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Commissioning tool for the QX40-K thermocouple transmitter module: the\n"
                       "module's readings and settings in a window, every frame in hex, and a\n"
                       "search for the port and rate at which a module answers.\n"
                       "Qt's own options (-platform NAME, -display DISPLAY, -style STYLE) are\n"
                       "taken as every Qt program takes them. The module from a shell or a\n"
                       "script: qx40ctl(1)."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print the options and exit."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Print the version and exit."));
    const QCommandLineOption language(
        QStringLiteral("language"),
        QStringLiteral("The window's language: zh (Chinese) or en (English). Without it the "
                       "settings file's [Config] Language decides, else the system's locale."),
        QStringLiteral("zh|en"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(language);
    for (const char* name : kQtValueOptions)
        addQtOption(parser, name, true);
    for (const char* name : kQtSwitches)
        addQtOption(parser, name, false);

    // The lambda below holds this string by reference, so it has to outlive every call of
    // `refused`.
    const QString program = QStringLiteral("qx40tool");
    // Both texts go into one arg() call, which replaces the markers in a single pass. A "%1" typed
    // by the user and quoted in `what` is therefore printed as it is.
    const auto refused = [&program](const QString& what) {
        return CommandLineAnswer{
            {},
            QStringLiteral("%1: %2\n%1 --help lists the options.\n").arg(program, what),
            kUsageExitCode};
    };
    // parse() reports an error instead of ending the process as process() would. Errors come
    // first, so --help next to an unknown option is still refused; after that, help wins over
    // version.
    if (!parser.parse(arguments))
        return refused(parser.errorText());
    if (parser.isSet(help))
        return CommandLineAnswer{parser.helpText(), {}, 0};
    if (parser.isSet(version))
        return CommandLineAnswer{toolNameAndVersion() + u'\n', {}, 0};
    if (!parser.positionalArguments().isEmpty())
        return refused(QStringLiteral("unexpected argument '%1': the tool takes options only")
                           .arg(parser.positionalArguments().first()));
    if (parser.isSet(language)) {
        // An unknown key leaves choices.language empty and is refused. Without --language,
        // `choices` is not touched at all.
        choices.language = languageOfKey(parser.value(language));
        if (!choices.language)
            return refused(
                QStringLiteral("--language takes zh or en, not '%1'").arg(parser.value(language)));
    }
    return std::nullopt;
}

std::optional<int> answerCommandLine(int argc, char** argv, CommandLineChoices& choices) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Qt Core alone, for the usage line's program name: no window system is started.
    const QCoreApplication core(argc, argv);
    // `core` is local, so it is destroyed when this function returns and the caller can then
    // create the application object for the window.
    const std::optional<CommandLineAnswer> answer = answerCommandLine(arguments, choices);
    if (!answer)
        return std::nullopt;
    // Both streams are written unconditionally; the text an answer does not use is empty and
    // prints nothing.
    std::fputs(answer->out.toLocal8Bit().constData(), stdout);
    std::fputs(answer->err.toLocal8Bit().constData(), stderr);
    return answer->exitCode;
}

} // namespace Module1
