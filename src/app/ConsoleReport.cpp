#include "app/ConsoleReport.h"

#include <QFile>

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

void ConsoleReport::info(const QString &text)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), m_stream);
    writeLog(text);
}

void ConsoleReport::error(const QString &text)
{
    // Red on a terminal; a file or a pipe gets the plain line, as a script reading it expects.
    const QByteArray line = isatty(fileno(m_stream)) ? "\x1b[31m " + text.toLocal8Bit() + " \x1b[0m\n"
                                                     : text.toLocal8Bit() + '\n';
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
