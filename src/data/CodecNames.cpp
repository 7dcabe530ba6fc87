/*
 * Lists the text codecs Qt offers without repeating one under its aliases, keeping the result in a
 * static filled at the first call.
 */
#include "data/CodecNames.h"

#include <QSet>
#include <QTextCodec>

#include <algorithm>

QStringList codecNames()
{
    static const QStringList names = [] {
        QStringList list;
        QSet<QByteArray> covered;
        const QList<QByteArray> available = QTextCodec::availableCodecs();
        for (const QByteArray &name : available) {
            // The available names include aliases, so a codec already listed can turn up again.
            if (covered.contains(name))
                continue;
            list.append(QString::fromLatin1(name));
            covered.insert(name);
            // A name that yields no codec stays listed, covering only itself.
            if (QTextCodec *codec = QTextCodec::codecForName(name)) {
                covered.insert(codec->name());
                const QList<QByteArray> aliases = codec->aliases();
                for (const QByteArray &alias : aliases)
                    covered.insert(alias);
            }
        }
        std::sort(list.begin(), list.end());
        return list;
    }();
    return names;
}
