#pragma once

// Runs the built program on the console and writes small ".transform" documents for it, so that
// tests go through the same road as a user's "mirovane -cli doc.transform".

#include "graph/DocumentValues.h"
#include "transform/ParameterValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QPair>
#include <QPointF>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

struct CliResult
{
    int exitCode = -1;
    bool finished = false;
    QByteArray out;
    QByteArray err;
};

// The program beside the test programs' folder.
inline QString mirovaneProgram()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absoluteFilePath(QStringLiteral("mirovane"));
}

// Runs the program in workDir, with its settings store in configDir (which may hold a prepared
// "Kestrow/Mirovane.conf"); standard error goes to errorFile when one is named, else to a pipe.
inline CliResult runMirovane(const QStringList &arguments, const QString &workDir, const QString &configDir,
                             const QString &errorFile = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A private runtime folder keeps Qt from warning about a missing one on standard error.
    QDir(configDir).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(configDir + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), configDir + QStringLiteral("/runtime"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDir);
    if (!errorFile.isEmpty())
        process.setStandardErrorFile(errorFile);
    process.start(mirovaneProgram(), arguments);
    CliResult result;
    if (!process.waitForStarted(30000))
        return result;
    result.finished = process.waitForFinished(120000);
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// An error line as the program writes it to a pipe or a file: plain, without the terminal's colour.
inline QByteArray errorLine(const QString &text)
{
    return text.toLocal8Bit() + '\n';
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A ".transform" document built item by item. Items are placed left to right in the order they
// are added, which is the order a run takes them.
class DocumentBuilder
{
public:
    DocumentBuilder() : m_doc(QStringLiteral("Mirovane"))
    {
        m_root = m_doc.createElement(QStringLiteral("root"));
        m_doc.appendChild(m_root);
        QDomElement meta = m_doc.createElement(QStringLiteral("meta"));
        addIntValueElement(m_doc, meta, QStringLiteral("version"), 83);
        addIntValueElement(m_doc, meta, QStringLiteral("auto_run_on"), 1);
        m_root.appendChild(meta);
        for (const char *tag : {"inputs", "transforms", "outputs", "charts", "notes", "connections"}) {
            QDomElement e = m_doc.createElement(QLatin1String(tag));
            m_root.appendChild(e);
            m_containers.insert(QLatin1String(tag), e);
        }
    }

    // A delimited-text input with a header row.
    int input(const QString &alias, const QString &path, int column = -1)
    {
        QDomElement e = item(QStringLiteral("input"), column);
        setIntAttribute(e, QStringLiteral("medium"), 0);
        setIntAttribute(e, QStringLiteral("header"), 1);
        setStringAttribute(e, QStringLiteral("path"), path);
        setIntAttribute(e, QStringLiteral("file_type"), 0);
        setStringAttribute(e, QStringLiteral("alias"), alias);
        setIntAttribute(e, QStringLiteral("delimiter"), 1);
        setStringAttribute(e, QStringLiteral("encoding"), QStringLiteral("UTF-8"));
        m_containers[QStringLiteral("inputs")].appendChild(e);
        return e.attribute(QStringLiteral("id")).toInt();
    }

    // A workbook input of the file type (1 Excel XLSX, 2 Excel XLS) reading the sheet (empty: the
    // first), with a header row.
    int workbookInput(const QString &alias, const QString &path, int fileType, const QString &sheet = QString())
    {
        QDomElement e = item(QStringLiteral("input"), -1);
        setIntAttribute(e, QStringLiteral("medium"), 0);
        setIntAttribute(e, QStringLiteral("header"), 1);
        setStringAttribute(e, QStringLiteral("path"), path);
        setIntAttribute(e, QStringLiteral("file_type"), fileType);
        setStringAttribute(e, QStringLiteral("worksheet"), sheet);
        setStringAttribute(e, QStringLiteral("alias"), alias);
        m_containers[QStringLiteral("inputs")].appendChild(e);
        return e.attribute(QStringLiteral("id")).toInt();
    }

    // A transform of the type name with its parameters in their stored forms (list items joined by
    // U+001F, each item already encoded).
    int transform(const QString &typeName, const QList<QPair<QString, QString>> &parameters, int column = -1)
    {
        QDomElement e = item(QStringLiteral("transform"), column);
        setStringAttribute(e, QStringLiteral("name"), typeName);
        QDomElement list = m_doc.createElement(QStringLiteral("parameters"));
        for (const auto &parameter : parameters) {
            QDomElement p = m_doc.createElement(QStringLiteral("parameter"));
            setStringAttribute(p, QStringLiteral("name"), parameter.first);
            setStringAttribute(p, QStringLiteral("value"), parameter.second, false, false);
            list.appendChild(p);
        }
        e.appendChild(list);
        m_containers[QStringLiteral("transforms")].appendChild(e);
        return e.attribute(QStringLiteral("id")).toInt();
    }

    // A delimited-text output in Overwrite mode, LF line ends, quoted as needed, without BOM.
    int output(const QString &alias, const QString &path, int writeMode = 1, int column = -1)
    {
        QDomElement e = item(QStringLiteral("output"), column);
        setStringAttribute(e, QStringLiteral("path"), path);
        setIntAttribute(e, QStringLiteral("file_type"), 0);
        setStringAttribute(e, QStringLiteral("alias"), alias);
        setIntAttribute(e, QStringLiteral("delimiter"), 1);
        setIntAttribute(e, QStringLiteral("line_endings"), 2);
        setIntAttribute(e, QStringLiteral("quote"), 0);
        setIntAttribute(e, QStringLiteral("bom"), 0);
        setIntAttribute(e, QStringLiteral("enable_output"), writeMode);
        setStringAttribute(e, QStringLiteral("encoding"), QStringLiteral("UTF-8"));
        m_containers[QStringLiteral("outputs")].appendChild(e);
        return e.attribute(QStringLiteral("id")).toInt();
    }

    // Sets an attribute of the item of that id, in its stored (percent-encoded) form.
    void setAttribute(int id, const QString &name, const QString &value)
    {
        setStringAttribute(m_items[id], name, value);
    }

    void connect(int from, int to)
    {
        QDomElement e = m_doc.createElement(QStringLiteral("connection"));
        setIntAttribute(e, QStringLiteral("start_id"), from);
        setIntAttribute(e, QStringLiteral("end_id"), to);
        m_containers[QStringLiteral("connections")].appendChild(e);
    }

    // Connects the items in a chain.
    void chain(const QList<int> &ids)
    {
        for (int i = 1; i < ids.size(); ++i)
            connect(ids.at(i - 1), ids.at(i));
    }

    // inputs inputs of one file (aliases in0, in1, ...) into one transform of the type name, and
    // that into a delimited-text output of outputPath: three columns of items.
    void inputsThroughKind(int inputs, const QString &inputPath, const QString &typeName,
                           const QList<QPair<QString, QString>> &parameters, const QString &outputPath)
    {
        QList<int> read;
        for (int i = 0; i < inputs; ++i)
            read << input(QStringLiteral("in%1").arg(i), inputPath, 0);
        const int kind = transform(typeName, parameters, 1);
        for (int id : qAsConst(read))
            connect(id, kind);
        connect(kind, output(QStringLiteral("out"), outputPath, 1, 2));
    }

    QByteArray text() const { return m_doc.toByteArray(2); }
    bool save(const QString &path) const { return writeFile(path, text()); }

private:
    QDomElement item(const QString &tag, int column)
    {
        QDomElement e = m_doc.createElement(tag);
        const int id = ++m_lastId;
        setIntAttribute(e, QStringLiteral("id"), id);
        const int x = column >= 0 ? column : m_nextColumn;
        m_nextColumn = qMax(m_nextColumn, x + 1);
        const int y = m_rowsInColumn[x]++;
        setPointAttribute(e, QStringLiteral("pos_v12"), QPointF(100 + 250 * x, 100 + 150 * y));
        m_items.insert(id, e);
        return e;
    }

    QDomDocument m_doc;
    QDomElement m_root;
    QMap<QString, QDomElement> m_containers;
    QMap<int, QDomElement> m_items;
    QMap<int, int> m_rowsInColumn;
    int m_lastId = 0;
    int m_nextColumn = 0;
};

// Items of a stored list joined by the document's separator.
inline QString storedList(const QStringList &items)
{
    return items.join(QChar(0x1F));
}
