#include "io/VCardReader.h"

#include "data/TextHelpers.h"
#include "io/InputText.h"

#include <QHash>
#include <QRegularExpression>

namespace VCardReader {

Result read(const QString &text, bool trim, bool simplify, const Progress &progress)
{
    Result result;
    // Unfold: a line break followed by a space or tab continues the line.
    QString unfolded = text;
    static const QRegularExpression fold(QStringLiteral("\r?\n[ \t]"));
    unfolded.remove(fold);
    const QStringList lines = splitLines(unfolded, true);
    QHash<QString, int> columnIndex;
    QStringList record;
    bool inCard = false;
    const QString begin = QStringLiteral("BEGIN:VCARD");
    const QString end = QStringLiteral("END:VCARD");
    for (int i = 0; i < lines.size(); ++i) {
        if (progress && i % 100 == 0)
            progress(i, lines.size());
        const QString &line = lines.at(i);
        const QString trimmed = line.trimmed();
        if (trimmed == begin) {
            inCard = true;
            ++result.begins;
            continue;
        }
        if (trimmed == end) {
            result.records.append(record);
            record.clear();
            inCard = false;
            ++result.ends;
            continue;
        }
        if (!inCard)
            continue;
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = line.left(colon).trimmed();
        if (name == QLatin1String("VERSION"))
            continue;
        QString value = line.mid(colon + 1);
        InputText::clean(value, trim, simplify);
        auto it = columnIndex.constFind(name);
        int column;
        if (it == columnIndex.constEnd()) {
            column = result.columns.size();
            result.columns.append(name);
            columnIndex.insert(name, column);
        } else {
            column = it.value();
        }
        while (record.size() < result.columns.size())
            record.append(QString());
        record[column] = value;
    }
    for (QStringList &row : result.records) {
        while (row.size() < result.columns.size())
            row.append(QString());
    }
    return result;
}

} // namespace VCardReader
