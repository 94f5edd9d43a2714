// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <array>

namespace corvane {

namespace {

constexpr auto programName = "corvane";
constexpr auto usageLine = "Usage: corvane [options]";

// The options QGuiApplication and QApplication take from the command line, as Qt documents
// them. They reach Qt unchanged, so `corvane -platform offscreen` or `-style Fusion` keeps
// working; they stay out of the help, which is about Corvane.
void acceptQtOptions(QCommandLineParser& parser) {
    constexpr std::array withValue{
        "platform",        "platformpluginpath", "platformtheme", "plugin",
        "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
        "display",         "geometry",           "style",         "stylesheet"};
    constexpr std::array flags{"reverse", "widgetcount", "nograb", "dograb"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Qt names the program in the usage line by the path it was started with (or a placeholder
// before an application exists); the help shows the name a user types.
QString helpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    const qsizetype firstLineEnd = text.indexOf(QLatin1Char('\n'));
    return QString::fromLatin1(usageLine) +
           (firstLineEnd < 0 ? QStringLiteral("\n") : text.mid(firstLineEnd));
}

CommandLineDecision usageError(const QString& message) {
    CommandLineDecision decision;
    decision.exitCode = exitUsage;
    decision.standardError =
        QStringLiteral("%1: %2\n%3\nRun '%1 --help' for the options.\n")
            .arg(QString::fromLatin1(programName), message, QString::fromLatin1(usageLine));
    return decision;
}

} // namespace

CommandLineDecision decideFromCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Species fractions of polyprotic acids from their pKa values: an exact\n"
                       "table for one pH or a pH range, and the species distribution diagram."));
    // Qt's own options are single-dash words; read them whole, not as runs of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    acceptQtOptions(parser);

    if (!parser.parse(arguments)) {
        return usageError(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(QStringLiteral("unexpected argument '%1'.")
                              .arg(parser.positionalArguments().constFirst()));
    }

    CommandLineDecision decision;
    if (parser.isSet(help)) {
        decision.standardOutput = helpText(parser);
    } else if (parser.isSet(version)) {
        decision.standardOutput = QStringLiteral("%1 %2\n").arg(QString::fromLatin1(programName),
                                                                QStringLiteral(CORVANE_VERSION));
    } else {
        decision.openWindow = true;
    }
    return decision;
}

} // namespace corvane
