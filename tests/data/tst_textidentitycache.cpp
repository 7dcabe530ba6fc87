#include "data/TextIdentityCache.h"

#include "testmain.h"

#include <QStringList>

class TstTextIdentityCache : public QObject
{
    Q_OBJECT

private slots:
    // A value is found through any text sharing the storage it was kept under, never through
    // an equal text of its own storage, nor through a text that was changed since (it no longer
    // shares), nor through one that reuses the address of a text gone from the caller.
    void findsByStorageOnly()
    {
        TextIdentityCache<int> cache;
        const QString kept = QStringLiteral("50000").repeated(2);
        cache.insert(kept, 7);
        const QString shared = kept;
        QVERIFY(cache.find(shared));
        QCOMPARE(*cache.find(shared), 7);

        const QString equal = QString::fromLatin1("5000050000");
        QCOMPARE(equal, kept);
        QVERIFY(!cache.find(equal));

        // A cell is found by where it holds its text: the same entry as the text's.
        QCOMPARE(*cache.find(CellView::of(shared)), 7);
        QVERIFY(!cache.find(CellView::of(equal)));
        cache.insert(CellView::of(equal), 8);
        QCOMPARE(*cache.find(equal), 8);
        QCOMPARE(*cache.find(kept), 7);

        QString changed = kept;
        changed[0] = QLatin1Char('6');
        QVERIFY(!cache.find(changed));
        QCOMPARE(*cache.find(kept), 7);

        // The cache holds the text: dropping every other copy cannot free its storage, so a new
        // text cannot come back at the same place with other characters.
        QStringList many;
        {
            QString once = QStringLiteral("abc").repeated(3);
            cache.insert(once, 1);
        }
        for (int i = 0; i < 1000; ++i) {
            many << QStringLiteral("xyz").repeated(3);
            QVERIFY(!cache.find(many.last()));
        }
    }

    // Texts over the caller's own characters can change under the cache: they are never kept.
    // Empty texts are all alike and are kept.
    void rawAndEmptyTexts()
    {
        TextIdentityCache<int> cache;
        QChar buffer[3] = {QLatin1Char('1'), QLatin1Char('2'), QLatin1Char('3')};
        const QString raw = QString::fromRawData(buffer, 3);
        cache.insert(raw, 5);
        QVERIFY(!cache.find(raw));

        cache.insert(QString(), 9);
        QCOMPARE(*cache.find(QString()), 9);
        cache.clear();
        QVERIFY(!cache.find(QString()));
        QCOMPARE(cache.size(), 0);
    }

    // Many texts (the table grows several times) keep their own values; past the bound no new
    // text is taken while the earlier ones stay.
    void growsAndStopsAtBound()
    {
        TextIdentityCache<int> cache(3000);
        QStringList texts;
        for (int i = 0; i < 5000; ++i)
            texts << QString::number(i * 37);
        for (int i = 0; i < 5000; ++i)
            cache.insert(texts.at(i), i);
        QCOMPARE(cache.size(), 3000);
        for (int i = 0; i < 5000; ++i) {
            const int *found = cache.find(texts.at(i));
            if (i < 3000) {
                QVERIFY(found);
                QCOMPARE(*found, i);
            } else {
                QVERIFY(!found);
            }
        }
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstTextIdentityCache)
#include "tst_textidentitycache.moc"
