#include "app/ConsoleReport.h"

#include <QFile>
#include <QStringList>

#include <cstdlib>

#include <unistd.h>

ConsoleReport::ConsoleReport() = default;

ConsoleReport::~ConsoleReport() = default;

bool ConsoleReport::openLogFile(const QString &path)
{
    closeLogFile();
    auto file = std::make_unique<QFile>(path);
    // Line ends are written explicitly as CR LF, so the file is opened in binary mode.
    if (path.isEmpty() || !file->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    m_logFile = std::move(file);
    return true;
}

void ConsoleReport::closeLogFile()
{
    if (!m_logFile)
        return;
    m_logFile->close();
    m_logFile.reset();
}

namespace {

// The message as the console shows it: its later lines (but empty ones) indented.
QByteArray consoleLines(const QString &text, int indent)
{
    if (!text.contains(QLatin1Char('\n')))
        return text.toLocal8Bit();
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString blanks(indent, QLatin1Char(' '));
    for (int i = 1; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty() && lines.at(i) != QLatin1String("\r"))
            lines[i].prepend(blanks);
    }
    return lines.join(QLatin1Char('\n')).toLocal8Bit();
}

} // namespace

void ConsoleReport::info(const QString &text, int indent)
{
    const QByteArray line = consoleLines(text, indent) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), m_stream);
    writeLog(text);
}

void ConsoleReport::error(const QString &text, int indent)
{
    // Red on a terminal; a file or a pipe gets the plain line, as a script reading it expects.
    const QByteArray lines = consoleLines(text, indent);
    const QByteArray line = isatty(fileno(m_stream)) ? "\x1b[31m " + lines + " \x1b[0m\n" : lines + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), m_stream);
    writeLog(text);
}

void ConsoleReport::writeLog(const QString &text)
{
    if (!m_commandLineMode || !m_logFile)
        return;
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    m_logFile->write(lines.toLocal8Bit() + "\r\n");
    m_logFile->flush();
}

void ConsoleReport::endProcess(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_stream != stdout && m_stream != stderr)
        std::fflush(m_stream);
    closeLogFile();
    std::fclose(stdout);
    std::fclose(stderr);
    std::_Exit(code);
}
