#pragma once

#include "graph/Node.h"

#include <QChar>
#include <QHash>

class GraphScene;

// Common base of the items that touch files: inputs and outputs. It holds where the data lives
// (file or clipboard), the file type, path, worksheet, delimiter and encoding, and reports
// duplicate header names.
class IONode : public Node
{
    Q_OBJECT

public:
    IONode(int medium, int id, int fileType, const QString &comment, const QString &alias, const QString &path,
           const QString &worksheet, int delimiter, QChar customDelimiter, const QString &encoding);

    int medium() const { return m_medium; }
    bool isFile() const { return m_medium == 0; }
    bool isClipboard() const { return m_medium == 1; }
    int fileType() const { return m_fileType; }
    void setFileType(int fileType) { m_fileType = fileType; }
    QString path() const { return m_path; }
    QString worksheet() const { return m_worksheet; }
    int delimiter() const { return m_delimiter; }
    void setDelimiter(int delimiter) { m_delimiter = delimiter; }
    QChar customDelimiterChar() const { return m_customDelimiter; }
    void setCustomDelimiterChar(QChar customDelimiter) { m_customDelimiter = customDelimiter; }
    QString encoding() const { return m_encoding; }
    void setEncoding(const QString &encoding) { m_encoding = encoding; }

    bool isExcel() const;
    bool isDelimitedText() const;
    bool isMarkupFormat() const;
    bool supportsHeader() const;
    QString fileSuffix() const;
    QString displayPath(bool withSheet) const;

    QString displayName() const override;
    QVariantList properties() const override;

    virtual void setPathAndSheet(const QString &path, const QString &worksheet);
    // An input whose rows went on as it read, to a grouping that gave up after the read was done
    // (see StackAhead), reads its table again, whole, unannounced: its status and messages are
    // those of its first read. An output has nothing to read.
    virtual void readAgain() {}

    // Appends "Duplicate column header names:" and one line per repeated name to the warnings.
    void checkDuplicateHeaders();

protected:
    void setMedium(int medium) { m_medium = medium; }

private:
    int m_medium = 0;
    int m_fileType = 0;
    QString m_path;
    QString m_worksheet;
    int m_delimiter = 0;
    QChar m_customDelimiter;
    QString m_encoding;
};

// The file inputs of the scene by their aliases, as the alias placeholders of a written path read
// them: alias to the input's path, followed by its sheet in square brackets when it has one. Inputs
// without an alias and clipboard inputs take no part; of inputs sharing an alias, the first in the
// scene's order counts.
QHash<QString, QString> inputAliasLocations(const GraphScene *scene);
