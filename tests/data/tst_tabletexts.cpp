#include "data/TableTexts.h"

#include "testmain.h"

#include <QString>

#include <atomic>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Where the chunks begin: the doubling ones from 64 units, then every 2^18 units.
constexpr quint32 doublingEnd = (quint32(1) << 18) - 64;
constexpr quint32 largeChunk = quint32(1) << 18;

// A text of its own for each number, of 14 characters (eight units stored): count of them fill
// a store's chunks exactly, 64 units being eight texts.
QString numbered(const char *prefix, int i)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 14 - int(qstrlen(prefix)), 10, QLatin1Char('0'));
}

// Holds threads until all of them are running, so that they meet in the store at once.
class StartingGate
{
public:
    explicit StartingGate(int threads) : m_waiting(threads) {}
    void pass()
    {
        m_waiting.fetch_sub(1);
        while (m_waiting.load() > 0)
            std::this_thread::yield();
    }

private:
    std::atomic<int> m_waiting;
};

struct Stored
{
    quint32 id;
    QString text;
};

// The texts the store's ids name, each compared with what was stored.
bool decodes(const TableTexts &texts, const std::vector<Stored> &stored)
{
    for (const Stored &one : stored) {
        if (texts.text(one.id) != one.text) {
            qWarning("id %u reads \"%s\", stored \"%s\"", one.id, qPrintable(texts.text(one.id).toString()),
                     qPrintable(one.text));
            return false;
        }
    }
    return true;
}

} // namespace

class TstTableTexts : public QObject
{
    Q_OBJECT

private slots:
    // A child's texts start at the first chunk boundary at or past its parent's end; through the
    // child every id of the parent reads the parent's text and the child's own read theirs,
    // while the parent holds none of the child's.
    void childDecodesParentIds_data()
    {
        QTest::addColumn<int>("shortTexts");
        QTest::addColumn<int>("longText");
        QTest::addColumn<quint32>("start");
        QTest::newRow("empty parent") << 0 << 0 << quint32(0);
        QTest::newRow("one text") << 1 << 0 << quint32(64);
        QTest::newRow("first chunk full") << 8 << 0 << quint32(64);
        QTest::newRow("in the third chunk") << 30 << 0 << quint32(448);
        QTest::newRow("doubling chunks full") << int(doublingEnd / 8) << 0 << doublingEnd;
        QTest::newRow("in the second large chunk") << int(doublingEnd / 8) + 40000 << 0 << doublingEnd + 2 * largeChunk;
        // Too long for any doubling chunk: it starts the large ones and spans two of them.
        QTest::newRow("a text longer than a chunk") << 0 << 600000 << doublingEnd + 2 * largeChunk;
    }
    void childDecodesParentIds()
    {
        QFETCH(int, shortTexts);
        QFETCH(int, longText);
        QFETCH(quint32, start);
        auto parent = std::make_shared<TableTexts>();
        std::vector<Stored> parents;
        for (int i = 0; i < shortTexts; ++i) {
            const QString text = numbered("parent ", i);
            parents.push_back({parent->add(i % 3, text), text});
        }
        if (longText) {
            const QString text(longText, QLatin1Char('x'));
            parents.push_back({parent->add(0, text), text});
        }
        const TableTexts::Memory parentMemory = parent->memory();

        std::shared_ptr<TableTexts> child = TableTexts::child(parent);
        QCOMPARE(child->start(), start);
        QVERIFY(child->parent().get() == parent.get());
        std::vector<Stored> own;
        TableTexts::Run run;
        for (int i = 0; i < 300; ++i) {
            const QString text = numbered("child ", i);
            own.push_back({i % 2 ? child->add(1, text) : child->append(run, text), text});
        }
        child->giveBack(run);

        QVERIFY(decodes(*child, parents));
        QVERIFY(decodes(*child, own));
        QVERIFY(decodes(*parent, parents));
        for (const Stored &one : parents) {
            QVERIFY(!child->owns(one.id));
            QVERIFY(child->ownerOf(one.id) == parent.get());
        }
        for (const Stored &one : own) {
            QVERIFY(one.id >= start);
            QVERIFY(child->owns(one.id));
            QVERIFY(child->ownerOf(one.id) == child.get());
        }
        // The child's texts went into chunks of its own.
        const TableTexts::Memory after = parent->memory();
        QCOMPARE(after.texts, parentMemory.texts);
        QCOMPARE(after.used, parentMemory.used);
        QCOMPARE(after.unused, parentMemory.unused);
        const TableTexts::Memory childMemory = child->memory();
        QCOMPARE(childMemory.texts, size_t(300));
        QCOMPARE(childMemory.used, size_t(300 * 8 * 4));
    }

    // Three layers: the grandchild reads every layer's ids, tells which layer stored one and
    // whose cells it may keep by id, and keeps the layers below alive when their tables let
    // their stores go.
    void grandchildKeepsTheLineage()
    {
        auto parent = std::make_shared<TableTexts>();
        std::vector<Stored> stored;
        for (int i = 0; i < 20; ++i)
            stored.push_back({parent->add(0, numbered("first ", i)), numbered("first ", i)});
        std::shared_ptr<TableTexts> child = TableTexts::child(parent);
        for (int i = 0; i < 20; ++i)
            stored.push_back({child->add(0, numbered("second ", i)), numbered("second ", i)});
        std::shared_ptr<TableTexts> grandchild = TableTexts::child(child);
        for (int i = 0; i < 20; ++i)
            stored.push_back({grandchild->add(0, numbered("third ", i)), numbered("third ", i)});

        QVERIFY(grandchild->holds(grandchild.get()));
        QVERIFY(grandchild->holds(child.get()));
        QVERIFY(grandchild->holds(parent.get()));
        QVERIFY(!parent->holds(child.get()));
        QVERIFY(!child->holds(grandchild.get()));
        TableTexts stranger;
        QVERIFY(!grandchild->holds(&stranger));
        // A sibling shares the parent's ids but not its sibling's.
        std::shared_ptr<TableTexts> sibling = TableTexts::child(parent);
        QVERIFY(sibling->holds(parent.get()));
        QVERIFY(!sibling->holds(child.get()));
        QVERIFY(!grandchild->holds(sibling.get()));

        for (size_t i = 0; i < stored.size(); ++i) {
            const TableTexts *layer = i < 20 ? parent.get() : i < 40 ? child.get() : grandchild.get();
            QVERIFY(grandchild->ownerOf(stored[i].id) == layer);
        }
        QVERIFY(!grandchild->ownerOf(grandchild->start() + 100000));

        std::weak_ptr<const TableTexts> parentAlive = parent;
        std::weak_ptr<const TableTexts> childAlive = child;
        parent.reset();
        child.reset();
        sibling.reset();
        QVERIFY(!parentAlive.expired());
        QVERIFY(!childAlive.expired());
        // The layers' chunks are still there (a freed one shows under the address checker).
        QVERIFY(decodes(*grandchild, stored));
        grandchild.reset();
        QVERIFY(parentAlive.expired());
        QVERIFY(childAlive.expired());
    }

    // A parent is complete before a child is made of it: it refuses texts from then on, by add,
    // by a run taken before, and by a new run, while reading it and making more children go on.
    // Two children of one parent number their own texts alike, each in its own store.
    void parentSealedBeforeChild()
    {
        auto parent = std::make_shared<TableTexts>();
        const quint32 kept = parent->add(0, QStringLiteral("kept text"));
        TableTexts::Run early;
        const quint32 inRun = parent->append(early, QStringLiteral("in a run"));
        QVERIFY(!parent->sealed());
        std::shared_ptr<TableTexts> child = TableTexts::child(parent);
        QVERIFY(parent->sealed());
        QVERIFY(!child->sealed());

        QVERIFY_EXCEPTION_THROWN(parent->add(0, QStringLiteral("kept text")), std::logic_error);
        QVERIFY_EXCEPTION_THROWN(parent->add(1, QStringLiteral("another")), std::logic_error);
        QVERIFY_EXCEPTION_THROWN(parent->append(early, QStringLiteral("late")), std::logic_error);
        TableTexts::Run late;
        QVERIFY_EXCEPTION_THROWN(parent->append(late, QStringLiteral("late")), std::logic_error);
        parent->giveBack(early);
        QCOMPARE(parent->memory().texts, size_t(2));

        std::shared_ptr<TableTexts> second = TableTexts::child(parent);
        QCOMPARE(second->start(), child->start());
        const quint32 first = child->add(0, QStringLiteral("first child's"));
        const quint32 other = second->add(0, QStringLiteral("second child's"));
        QCOMPARE(first, other);
        QCOMPARE(child->text(first).toString(), QStringLiteral("first child's"));
        QCOMPARE(second->text(other).toString(), QStringLiteral("second child's"));
        for (const std::shared_ptr<TableTexts> &store : {child, second}) {
            QCOMPARE(store->text(kept).toString(), QStringLiteral("kept text"));
            QCOMPARE(store->text(inRun).toString(), QStringLiteral("in a run"));
        }
    }

    // Threads appending through runs of their own at once, to a fresh store and to a child,
    // with texts short and long (a run taken anew often, some texts longer than a run): every
    // id is one text's, and every text reads back.
    void runsOnThreads_data()
    {
        QTest::addColumn<bool>("layered");
        QTest::newRow("fresh store") << false;
        QTest::newRow("child store") << true;
    }
    void runsOnThreads()
    {
        QFETCH(bool, layered);
        auto parent = std::make_shared<TableTexts>();
        std::vector<Stored> below;
        for (int i = 0; i < 100; ++i)
            below.push_back({parent->add(0, numbered("below ", i)), numbered("below ", i)});
        std::shared_ptr<TableTexts> texts = layered ? TableTexts::child(parent) : parent;

        const int threads = 4, count = 20000;
        auto textOf = [](int thread, int i) {
            if (i % 997 == 0)
                return QString(5000 + i % 7, QChar(u'a' + thread));
            return QStringLiteral("thread %1 text %2").arg(thread).arg(i).repeated(1 + i % 5);
        };
        std::vector<std::vector<quint32>> ids(threads);
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                TableTexts::Run run;
                for (int i = 0; i < count; ++i)
                    ids[size_t(t)].push_back(texts->append(run, textOf(t, i)));
                texts->giveBack(run);
            });
        }
        for (std::thread &thread : running)
            thread.join();

        std::set<quint32> distinct;
        for (int t = 0; t < threads; ++t) {
            for (int i = 0; i < count; ++i) {
                const quint32 id = ids[size_t(t)][size_t(i)];
                QVERIFY(distinct.insert(id).second);
                if (texts->text(id) != textOf(t, i))
                    QFAIL(qPrintable(QStringLiteral("thread %1, text %2 reads back otherwise").arg(t).arg(i)));
            }
        }
        QCOMPARE(texts->memory().texts, size_t(threads * count + (layered ? 0 : 100)));
        QVERIFY(decodes(*texts, below));
    }

    // Threads adding the same texts through one column at once get one id for each text.
    void concurrentAddsInternPerColumn()
    {
        TableTexts texts;
        const int threads = 4, count = 2000;
        std::vector<std::vector<quint32>> ids(threads);
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                // Each thread meets the columns in an order of its own, so that columns are made
                // while others read the list of them.
                for (int i = 0; i < count; ++i)
                    ids[size_t(t)].push_back(texts.add((i + t * 5) % 20, QStringLiteral("text %1").arg((i * (t + 1)) % count)));
            });
        }
        for (std::thread &thread : running)
            thread.join();
        std::set<std::pair<int, int>> distinct;
        for (int t = 0; t < threads; ++t) {
            for (int i = 0; i < count; ++i)
                distinct.insert({(i + t * 5) % 20, (i * (t + 1)) % count});
        }
        QCOMPARE(texts.memory().texts, distinct.size());
        for (int t = 0; t < threads; ++t) {
            for (int i = 0; i < count; ++i) {
                const quint32 id = ids[size_t(t)][size_t(i)];
                QCOMPARE(texts.text(id).toString(), QStringLiteral("text %1").arg((i * (t + 1)) % count));
                // The same text through the same column is the one id, whichever thread added it.
                QCOMPARE(texts.add((i + t * 5) % 20, texts.text(id)), id);
            }
        }
    }

    // Many threads interning the same texts in the same order at once, through one column or
    // several, by handle or by number: each column keeps one id for each distinct text whichever
    // thread stored it, an equal text through another column is that column's own, every id
    // reads its text, and the store holds exactly one text for each column's distinct text.
    void contendedInterning_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("byHandle");
        QTest::newRow("one column, by handle") << 1 << true;
        QTest::newRow("one column, by number") << 1 << false;
        QTest::newRow("three columns, by handle") << 3 << true;
        QTest::newRow("forty columns, by number") << 40 << false;
    }
    void contendedInterning()
    {
        QFETCH(int, columns);
        QFETCH(bool, byHandle);
        TableTexts texts;
        const int threads = 8, adds = 3000, distinct = 600;
        // Thread t adds text i of its sequence through column (i + t) % columns: the threads
        // race for the same new text of a column, and the columns overlap in their texts.
        auto textOf = [](int i) { return QStringLiteral("shared text %1").arg(i % distinct); };
        auto columnOf = [columns](int thread, int i) { return (i / 7 + thread) % columns; };
        std::vector<std::vector<quint32>> ids(threads);
        StartingGate gate(threads);
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                std::vector<TableTexts::Column> handles;
                for (int c = 0; c < columns; ++c)
                    handles.push_back(texts.column(c));
                gate.pass();
                for (int i = 0; i < adds; ++i) {
                    const int column = columnOf(t, i);
                    ids[size_t(t)].push_back(byHandle ? texts.add(handles[size_t(column)], textOf(i))
                                                      : texts.add(column, textOf(i)));
                }
            });
        }
        for (std::thread &thread : running)
            thread.join();

        std::map<std::pair<int, int>, quint32> idOf; // by column and text
        std::set<quint32> every;
        for (int t = 0; t < threads; ++t) {
            for (int i = 0; i < adds; ++i) {
                const quint32 id = ids[size_t(t)][size_t(i)];
                if (texts.text(id) != textOf(i))
                    QFAIL(qPrintable(QStringLiteral("thread %1, add %2 reads otherwise").arg(t).arg(i)));
                const auto known = idOf.emplace(std::make_pair(columnOf(t, i), i % distinct), id);
                if (known.first->second != id)
                    QFAIL(qPrintable(QStringLiteral("column %1 holds \"%2\" twice")
                                         .arg(columnOf(t, i))
                                         .arg(textOf(i))));
                every.insert(id);
            }
        }
        // One id for each column's text: a text is the same id nowhere else.
        QCOMPARE(every.size(), idOf.size());
        QCOMPARE(texts.memory().texts, idOf.size());
        for (int c = 0; c < columns; ++c)
            QVERIFY(texts.interning(c));
    }

    // A column of nearly all new texts gives its index up while threads add through it at once:
    // every id reads its text, each text added was stored once or found (none stored without
    // its id handed back), and the column looks nothing up any more.
    void givingUpUnderContention()
    {
        TableTexts texts;
        const TableTexts::Column column = texts.column(0);
        const int threads = 8, adds = 4000;
        // One text in a hundred a code the threads share, the others each thread's own.
        auto textOf = [](int thread, int i) {
            return i % 100 == 0 ? QStringLiteral("code %1").arg(i / 100 % 5)
                                : QStringLiteral("thread %1 name %2").arg(thread).arg(i);
        };
        std::vector<std::vector<quint32>> ids(threads);
        StartingGate gate(threads);
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                gate.pass();
                for (int i = 0; i < adds; ++i)
                    ids[size_t(t)].push_back(t % 2 ? texts.add(column, textOf(t, i)) : texts.add(0, textOf(t, i)));
            });
        }
        for (std::thread &thread : running)
            thread.join();

        QVERIFY(!texts.interning(0));
        QVERIFY(!column.interning());
        std::set<quint32> every;
        for (int t = 0; t < threads; ++t) {
            for (int i = 0; i < adds; ++i) {
                const quint32 id = ids[size_t(t)][size_t(i)];
                if (texts.text(id) != textOf(t, i))
                    QFAIL(qPrintable(QStringLiteral("thread %1, add %2 reads otherwise").arg(t).arg(i)));
                every.insert(id);
            }
        }
        const TableTexts::Memory held = texts.memory();
        QCOMPARE(held.texts, every.size());
        QCOMPARE(held.index, size_t(0));
        // The threads' own names were never found, so each is stored once.
        QVERIFY(every.size() >= size_t(threads * (adds - adds / 100)));
        // From now on an equal text is stored again.
        QVERIFY(texts.add(0, QStringLiteral("code 1")) != texts.add(0, QStringLiteral("code 1")));
    }

    // Threads adding (texts found, texts new, through a column that gave up, through runs)
    // while the store is sealed by making a child of it: each add is either taken before the
    // seal, and reads its text through the parent and the child, or refused with
    // std::logic_error; an add begun once the seal is done is refused; the store holds exactly
    // the texts whose ids were handed back.
    void sealRacingAdds()
    {
        auto parent = std::make_shared<TableTexts>();
        for (int i = 0; i < 20000; ++i)
            parent->add(3, QStringLiteral("given up %1").arg(i));
        QVERIFY(!parent->interning(3));
        const size_t before = parent->memory().texts;

        const int threads = 8;
        // An odd thread appends in a run, threads 0 and 4 add through column 0 (interning), 2 and
        // 6 through column 3 (stopped interning).
        auto interns = [](int thread) { return thread % 4 == 0; };
        auto textOf = [](int thread, int i) {
            return i % 3 ? QStringLiteral("code %1").arg(i % 50) : QStringLiteral("new %1 %2").arg(thread).arg(i);
        };
        std::vector<std::vector<Stored>> taken(threads);
        std::vector<int> refusedAt(threads, -1);
        std::vector<int> addedAfterSeal(threads, 0);
        std::atomic<int> adds{0};
        std::atomic<bool> sealDone{false};
        StartingGate gate(threads + 1);
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                TableTexts::Run run;
                const TableTexts::Column column = parent->column(interns(t) ? 0 : 3);
                gate.pass();
                // Until the seal is done, and a few adds past it.
                int afterSeal = 0;
                for (int i = 0; afterSeal < 50; ++i) {
                    const bool sealSeen = sealDone.load();
                    const QString text = textOf(t, i);
                    try {
                        const quint32 id = t % 2 ? parent->append(run, text) : parent->add(column, text);
                        taken[size_t(t)].push_back({id, text});
                        if (sealSeen || refusedAt[size_t(t)] >= 0)
                            ++addedAfterSeal[size_t(t)];
                    } catch (const std::logic_error &) {
                        if (refusedAt[size_t(t)] < 0)
                            refusedAt[size_t(t)] = i;
                    }
                    adds.fetch_add(1);
                    if (sealSeen)
                        ++afterSeal;
                }
                parent->giveBack(run);
            });
        }
        gate.pass();
        while (adds.load() < 4000)
            std::this_thread::yield();
        std::shared_ptr<TableTexts> child = TableTexts::child(parent);
        sealDone.store(true);
        for (std::thread &thread : running)
            thread.join();

        size_t handedBack = 0;
        for (int t = 0; t < threads; ++t) {
            QVERIFY2(refusedAt[size_t(t)] >= 0, qPrintable(QStringLiteral("thread %1 never refused").arg(t)));
            QCOMPARE(addedAfterSeal[size_t(t)], 0);
            QVERIFY(decodes(*parent, taken[size_t(t)]));
            QVERIFY(decodes(*child, taken[size_t(t)]));
            for (const Stored &one : taken[size_t(t)])
                QVERIFY(one.id < child->start());
            std::set<quint32> distinct;
            for (const Stored &one : taken[size_t(t)])
                distinct.insert(one.id);
            if (!interns(t)) {
                QCOMPARE(distinct.size(), taken[size_t(t)].size()); // stored anew each time
                handedBack += distinct.size();
            }
        }
        // The interning column's texts, each once: the codes and each thread's new ones.
        std::map<QString, quint32> interned;
        for (int t = 0; t < threads; ++t) {
            if (interns(t)) {
                for (const Stored &one : taken[size_t(t)])
                    QCOMPARE(interned.emplace(one.text, one.id).first->second, one.id);
            }
        }
        QCOMPARE(parent->memory().texts, before + handedBack + interned.size());
        // The child takes texts of its own, none in the parent's.
        const quint32 own = child->add(0, QStringLiteral("code 1"));
        QVERIFY(own >= child->start());
    }

    // Each column interns on its own: equal texts through one column are one id while it
    // interns; a column of nearly all new texts gives up while a column of codes goes on; an
    // equal text through another column is that column's own.
    void interningPerColumn()
    {
        TableTexts texts;
        std::vector<quint32> codes(37);
        // Column 0 through its handle, the others by number.
        const TableTexts::Column codesColumn = texts.column(0);
        // Sixteen thousand lookups of nearly all new texts make a column give up.
        for (int i = 0; i < 20000; ++i) {
            const quint32 code = texts.add(codesColumn, QStringLiteral("code-%1").arg(i % 37));
            if (i < 37)
                codes[size_t(i)] = code;
            else
                QCOMPARE(code, codes[size_t(i % 37)]);
            texts.add(1, QStringLiteral("name %1").arg(i));
        }
        QVERIFY(texts.interning(0));
        QVERIFY(codesColumn.interning());
        QVERIFY(!texts.interning(1));
        QVERIFY(!texts.column(1).interning());
        QVERIFY(texts.interning(7)); // nothing added through it yet
        QVERIFY(texts.memory().index > 0);

        // Column 1 no longer looks up: an equal text is stored again.
        const quint32 again = texts.add(1, QStringLiteral("name 1"));
        QCOMPARE(texts.add(1, QStringLiteral("name 1")) == again, false);
        // Another column's equal text is its own, and found again through it.
        const quint32 elsewhere = texts.add(2, QStringLiteral("code-5"));
        QVERIFY(elsewhere != codes[5]);
        QCOMPARE(texts.add(2, QStringLiteral("code-5")), elsewhere);

        QVERIFY(texts.interning(2));
        texts.releaseIndexes();
        QVERIFY(!texts.interning(0));
        QVERIFY(!codesColumn.interning());
        QVERIFY(!texts.interning(2));
        QCOMPARE(texts.memory().index, size_t(0));
        QCOMPARE(texts.text(codes[5]).toString(), QStringLiteral("code-5"));
    }

    // A lineage that would pass the ids it can number says so with TextsFull (a bad_alloc), by
    // add and by run, before or after a child is made, and keeps every text it took; a fresh
    // store takes the texts then. The limit is small here: it is 2^30 units otherwise.
    void fullLineageFallsBack_data()
    {
        QTest::addColumn<bool>("layered");
        QTest::addColumn<bool>("byRun");
        QTest::newRow("store, add") << false << false;
        QTest::newRow("store, run") << false << true;
        QTest::newRow("child, add") << true << false;
        QTest::newRow("child, run") << true << true;
    }
    void fullLineageFallsBack()
    {
        QFETCH(bool, layered);
        QFETCH(bool, byRun);
        // The doubling chunks to the sixth end at 4032 units; the seventh has 64 of them.
        const quint32 limit = 4096;
        auto parent = std::make_shared<TableTexts>(limit);
        std::vector<Stored> stored;
        // 2800 units: to the middle of the sixth chunk, so that a child starts at 4032.
        for (int i = 0; i < 350; ++i)
            stored.push_back({parent->add(0, numbered("parent ", i)), numbered("parent ", i)});
        std::shared_ptr<TableTexts> texts = parent;
        if (layered) {
            texts = TableTexts::child(parent);
            QCOMPARE(texts->start(), quint32(4032));
            QCOMPARE(texts->room(), quint64(64));
        }

        TableTexts::Run run;
        if (byRun)
            texts->releaseIndexes();
        int added = 0;
        bool full = false;
        try {
            while (added < 1000) {
                const QString text = numbered("more ", added);
                const quint32 id = byRun ? texts->append(run, text) : texts->add(0, text);
                stored.push_back({id, text});
                ++added;
            }
        } catch (const TextsFull &) {
            full = true;
        }
        QVERIFY(full);
        // Every unit up to the limit was taken by a text before the store said so.
        QCOMPARE(int(stored.back().id) + 8, int(limit));
        QCOMPARE(texts->room(), quint64(0));
        QVERIFY_EXCEPTION_THROWN(texts->add(3, QStringLiteral("one more")), std::bad_alloc);
        if (byRun)
            texts->giveBack(run);
        QCOMPARE(texts->memory().texts, size_t(added + (layered ? 0 : 350)));
        QVERIFY(decodes(*texts, stored));

        // A child of the full lineage has no room, and reads every text of it.
        std::shared_ptr<TableTexts> child = TableTexts::child(texts);
        QCOMPARE(child->room(), quint64(0));
        QVERIFY_EXCEPTION_THROWN(child->add(0, QStringLiteral("one more")), TextsFull);
        TableTexts::Run childRun;
        QVERIFY_EXCEPTION_THROWN(child->append(childRun, QStringLiteral("one more")), TextsFull);
        QVERIFY(decodes(*child, stored));

        // The caller's way out: a fresh store of the texts that did not fit.
        auto fresh = std::make_shared<TableTexts>(limit);
        const quint32 moved = fresh->add(0, QStringLiteral("one more"));
        QCOMPARE(fresh->text(moved).toString(), QStringLiteral("one more"));
        QVERIFY(!fresh->holds(texts.get()));
    }

    // Threads writing at once through their writers of one store (as row editors on the cores
    // do), each writer interning on its own: in a column that interns, a text a thread writes
    // again is found as the id it had from that thread, and a text shared by the threads is
    // stored at most once a thread; a writer whose texts are nearly all new gives its index up
    // on its own counts (the others go on interning) and stores every text anew from then on,
    // each in its thread's run. Every id reads its text, no two threads' runs overlap, and the store counts exactly the
    // texts it holds, those of the runs still open among them.
    void writersOnThreads_data()
    {
        QTest::addColumn<bool>("layered");
        QTest::addColumn<int>("newWriters");
        QTest::newRow("interning column") << false << 0;
        QTest::newRow("interning column of a child") << true << 0;
        QTest::newRow("one writer of new texts gives up") << false << 1;
        QTest::newRow("every writer of new texts gives up") << true << 6;
    }
    void writersOnThreads()
    {
        QFETCH(bool, layered);
        QFETCH(int, newWriters);
        auto parent = std::make_shared<TableTexts>();
        std::vector<Stored> below;
        for (int i = 0; i < 50; ++i)
            below.push_back({parent->write(1, numbered("below ", i)), numbered("below ", i)});
        std::shared_ptr<TableTexts> texts = layered ? TableTexts::child(parent) : parent;

        const int threads = 6;
        // A writer of new texts writes past the 16,384 lookups at which its index is judged.
        const int writes = newWriters ? 20000 : 6000;
        auto writesNew = [&](int thread) { return thread < newWriters; };
        // Half the writes one of forty codes every thread writes, the others each thread's own
        // (some longer than a writer's first runs); a writer of new texts writes a code once in
        // a hundred.
        auto textOf = [&](int thread, int i) {
            if (writesNew(thread) ? i % 100 == 0 : i % 2 == 0)
                return QStringLiteral("shared code %1").arg(i / 2 % 40);
            return QStringLiteral("thread %1 writes %2").arg(thread).arg(i).repeated(1 + i % 3 * (i % 61 == 1 ? 40 : 1));
        };
        std::vector<std::vector<quint32>> ids(threads);
        StartingGate gate(threads);
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                gate.pass();
                for (int i = 0; i < writes; ++i)
                    ids[size_t(t)].push_back(texts->write(1, textOf(t, i)));
            });
        }
        for (std::thread &thread : running)
            thread.join();

        std::map<QString, std::set<quint32>> idsOf;
        std::set<quint32> every;
        for (int t = 0; t < threads; ++t) {
            std::map<QString, std::set<quint32>> ofThread;
            for (int i = 0; i < writes; ++i) {
                const quint32 id = ids[size_t(t)][size_t(i)];
                if (texts->text(id) != textOf(t, i))
                    QFAIL(qPrintable(QStringLiteral("thread %1, write %2 reads otherwise").arg(t).arg(i)));
                QVERIFY(!layered || texts->owns(id));
                idsOf[textOf(t, i)].insert(id);
                ofThread[textOf(t, i)].insert(id);
                every.insert(id);
            }
            if (writesNew(t)) {
                // Its codes found until its judgement, stored anew at each write after it.
                const std::set<quint32> &code = ofThread[QStringLiteral("shared code 0")];
                QVERIFY2(code.size() > 1 && code.size() < size_t(writes / 100 / 4),
                         qPrintable(QStringLiteral("%1 ids").arg(code.size())));
            } else {
                for (const auto &text : ofThread)
                    QCOMPARE(text.second.size(), size_t(1));
            }
        }
        // No two texts share an id.
        size_t idCount = 0;
        for (const auto &text : idsOf)
            idCount += text.second.size();
        QCOMPARE(every.size(), idCount);
        const TableTexts::Memory held = texts->memory();
        for (const auto &text : idsOf)
            QVERIFY(newWriters || text.second.size() <= size_t(threads));
        QVERIFY(texts->interning(1));
        QCOMPARE(held.index > 0, newWriters < threads);
        QCOMPARE(held.texts, every.size() + (layered ? 0 : below.size()));
        QVERIFY(decodes(*texts, below));
        QVERIFY(decodes(*parent, below));
        // Written whole: the writers' indexes go with the column's.
        texts->releaseIndexes();
        QCOMPARE(texts->memory().index, size_t(0));
        QCOMPARE(texts->memory().texts, held.texts);
    }

    // A writer judges a column on its own: a column whose adds gave its index up (a read of
    // all-new values) or whose indexes were let go (its table written whole) still has the texts
    // a writer writes there later stored once, until the writer's own counts give them up.
    void writersJudgeOnTheirOwn_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("adds gave the column up") << QStringLiteral("adds");
        QTest::newRow("indexes let go") << QStringLiteral("releaseIndexes");
        QTest::newRow("indexes let go after the writer gave up") << QStringLiteral("writer gave up, releaseIndexes");
    }
    void writersJudgeOnTheirOwn()
    {
        QFETCH(QString, before);
        TableTexts texts;
        // Past the 16,384 lookups at which the column's index, or the writer's, is judged.
        const int allNew = 20000;
        if (before == QLatin1String("adds")) {
            for (int i = 0; i < allNew; ++i)
                texts.add(0, numbered("read ", i));
            QVERIFY(!texts.interning(0));
        } else if (before.startsWith(QLatin1String("writer gave up"))) {
            for (int i = 0; i < allNew; ++i)
                texts.write(0, numbered("written ", i));
            QCOMPARE(texts.memory().index, size_t(0));
            QCOMPARE(texts.write(0, numbered("written ", 1)) == texts.write(0, numbered("written ", 1)), false);
        } else {
            texts.write(0, QStringLiteral("code 1"));
        }
        if (before.endsWith(QLatin1String("releaseIndexes")))
            texts.releaseIndexes();

        const size_t held = texts.memory().texts;
        std::vector<Stored> written;
        for (int i = 0; i < 3000; ++i)
            written.push_back({texts.write(0, numbered("code ", i % 30)), numbered("code ", i % 30)});
        QVERIFY(decodes(texts, written));
        QCOMPARE(texts.memory().texts - held, size_t(30));
        QVERIFY(texts.memory().index > 0);
    }

    // A writer keeps its index of a column as a read keeps a column's: while it saves texts. A few
    // texts again and again are stored once; texts all new give the index up once 16,384 look-ups
    // show it; many distinct texts in any order, some met again, keep it; texts of which more
    // than half are new give it up once 262,144 look-ups show it, and are stored anew from then
    // on. Every id reads its text back.
    void writerKeepsIndexWhileItSaves_data()
    {
        QTest::addColumn<QString>("texts");
        QTest::addColumn<int>("writes");
        QTest::addColumn<int>("stored"); // -1: each distinct text once
        QTest::addColumn<bool>("indexKept");
        QTest::newRow("thirty again and again") << QStringLiteral("thirty") << 100000 << 30 << true;
        QTest::newRow("every text new") << QStringLiteral("new") << 100000 << 100000 << false;
        QTest::newRow("24,000 in a shuffled order") << QStringLiteral("shuffled") << 100000 << -1 << true;
        QTest::newRow("one in three new") << QStringLiteral("one in three") << 300000 << 100000 << true;
        // Interned until the 262,144th look-up (two in three new among them), then stored anew.
        QTest::newRow("two in three new") << QStringLiteral("two in three") << 300000
                                           << 262144 / 3 * 2 + 1 + (300000 - 262144) << false;
    }
    void writerKeepsIndexWhileItSaves()
    {
        QFETCH(QString, texts);
        QFETCH(int, writes);
        QFETCH(int, stored);
        QFETCH(bool, indexKept);
        TableTexts store;
        std::vector<Stored> written;
        written.reserve(size_t(writes));
        quint32 state = 12345;
        std::set<int> distinct;
        for (int i = 0; i < writes; ++i) {
            int n = i;
            if (texts == QLatin1String("thirty")) {
                n = i % 30;
            } else if (texts == QLatin1String("shuffled")) {
                state = state * 1103515245u + 12345u;
                n = int((state >> 8) % 24000);
            } else if (texts == QLatin1String("one in three")) {
                n = i - i % 3;
            } else if (texts == QLatin1String("two in three")) {
                n = i % 3 == 2 ? i - 1 : i;
            }
            distinct.insert(n);
            const QString text = numbered("text ", n);
            written.push_back({store.write(0, text), text});
        }
        QVERIFY(decodes(store, written));
        const TableTexts::Memory held = store.memory();
        QCOMPARE(held.texts, stored < 0 ? distinct.size() : size_t(stored));
        QCOMPARE(held.index > 0, indexKept);
    }

    // Threads writing (texts their writers found, texts new, at a column that interns and at
    // one their writers gave up) while the store is sealed by making a child of it: each write is either
    // taken before the seal, reading its text through the parent and the child below the child's
    // start, or refused with std::logic_error, a text its writer's index holds or its run has
    // room for included; a write begun once the seal is done is refused; the store holds exactly
    // the texts whose ids were handed back.
    void sealRacingWriters()
    {
        auto parent = std::make_shared<TableTexts>();
        const quint32 inParent = parent->write(0, QStringLiteral("code 1"));
        const int threads = 8;
        auto textOf = [](int thread, int i) {
            return i % 3 ? QStringLiteral("code %1").arg(i % 50) : QStringLiteral("new %1 %2").arg(thread).arg(i);
        };
        std::vector<std::vector<Stored>> taken(threads);
        std::vector<int> refusedAt(threads, -1);
        std::vector<int> writtenAfterSeal(threads, 0);
        std::atomic<int> writes{0};
        std::atomic<bool> sealDone{false};
        StartingGate gate(threads + 1);
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                const int column = t % 2 ? 3 : 0;
                // Past the 16,384 look-ups of new texts at which a writer gives its index up.
                for (int i = 0; column == 3 && i < 20000; ++i) {
                    const QString text = QStringLiteral("given up %1 %2").arg(t).arg(i);
                    taken[size_t(t)].push_back({parent->write(column, text), text});
                }
                gate.pass();
                int afterSeal = 0;
                for (int i = 0; afterSeal < 50; ++i) {
                    const bool sealSeen = sealDone.load();
                    const QString text = textOf(t, i);
                    try {
                        const quint32 id = parent->write(column, text);
                        taken[size_t(t)].push_back({id, text});
                        if (sealSeen || refusedAt[size_t(t)] >= 0)
                            ++writtenAfterSeal[size_t(t)];
                    } catch (const std::logic_error &) {
                        if (refusedAt[size_t(t)] < 0)
                            refusedAt[size_t(t)] = i;
                    }
                    writes.fetch_add(1);
                    if (sealSeen)
                        ++afterSeal;
                }
            });
        }
        gate.pass();
        while (writes.load() < 4000)
            std::this_thread::yield();
        std::shared_ptr<TableTexts> child = TableTexts::child(parent);
        sealDone.store(true);
        for (std::thread &thread : running)
            thread.join();

        std::set<quint32> handedBack;
        for (int t = 0; t < threads; ++t) {
            QVERIFY2(refusedAt[size_t(t)] >= 0, qPrintable(QStringLiteral("thread %1 never refused").arg(t)));
            QCOMPARE(writtenAfterSeal[size_t(t)], 0);
            QVERIFY(decodes(*parent, taken[size_t(t)]));
            QVERIFY(decodes(*child, taken[size_t(t)]));
            std::map<QString, std::set<quint32>> ofText;
            for (const Stored &one : taken[size_t(t)]) {
                QVERIFY(one.id < child->start());
                handedBack.insert(one.id);
                ofText[one.text].insert(one.id);
            }
            // At the interning column a thread's text has one id; at the other each write its own.
            for (const auto &text : ofText)
                QVERIFY(t % 2 || text.second.size() == 1);
        }
        QCOMPARE(parent->memory().texts, handedBack.size() + 1);
        // A thread that wrote a text to the parent writes it to the child as the child's own.
        QVERIFY_EXCEPTION_THROWN(parent->write(0, QStringLiteral("code 1")), std::logic_error);
        const quint32 own = child->write(0, QStringLiteral("code 1"));
        QVERIFY(own >= child->start() && own != inParent);
        QCOMPARE(child->text(own).toString(), QStringLiteral("code 1"));
    }

    // A thread's writers are found by the store, never by an address a store had: a store made
    // where a freed one was, holding other texts at the ids the freed one gave, is written to
    // afresh; a child's writer is the child's own (a text the thread wrote to the parent is
    // stored in the child); a sealed store refuses writes; and a thread that writes to more stores
    // in turn than it keeps in its cache goes on with its writer of each (their runs go on).
    void writersFollowTheirStore()
    {
        const QString text = QStringLiteral("a text longer than a slot");
        quint32 first = 0;
        {
            TableTexts freed;
            first = freed.write(0, text);
            QCOMPARE(freed.write(0, text), first);
        }
        for (int again = 0; again < 8; ++again) {
            TableTexts next;
            // The first ids name other texts here.
            next.add(0, QStringLiteral("another text in its place"));
            next.add(3, QStringLiteral("and one more of some length"));
            const quint32 id = next.write(0, text);
            QCOMPARE(next.text(id).toString(), text);
            QVERIFY(next.text(first) != text);
        }
        // The same with a writer's index of many texts: none of its ids is taken for a text of
        // the store made in the freed one's place, where the ids name other texts.
        for (int again = 0; again < 4; ++again) {
            auto store = std::make_unique<TableTexts>();
            if (again % 2)
                store->add(1, QStringLiteral("a text that moves the ids of the next store"));
            std::vector<Stored> written;
            for (int round = 0; round < 2; ++round) {
                for (int i = 0; i < 700; ++i) {
                    const QString one = QStringLiteral("indexed %1").arg(i);
                    written.push_back({store->write(0, one), one});
                }
            }
            QVERIFY(decodes(*store, written));
            QVERIFY(store->memory().index > 0);
        }

        auto parent = std::make_shared<TableTexts>();
        const quint32 inParent = parent->write(0, text);
        std::shared_ptr<TableTexts> child = TableTexts::child(parent);
        QVERIFY_EXCEPTION_THROWN(parent->write(0, text), std::logic_error);
        QVERIFY_EXCEPTION_THROWN(parent->write(1, QStringLiteral("new to the sealed store")), std::logic_error);
        const quint32 inChild = child->write(0, text);
        QVERIFY(inChild != inParent);
        QVERIFY(child->owns(inChild));
        QCOMPARE(child->text(inChild).toString(), text);
        QCOMPARE(child->text(inParent).toString(), text);
        QCOMPARE(parent->memory().texts, size_t(1));

        // Six stores written in turn, more than a thread's cache keeps, every text new, so that
        // each goes into the thread's run of the store.
        std::vector<std::unique_ptr<TableTexts>> stores;
        for (int s = 0; s < 6; ++s)
            stores.push_back(std::make_unique<TableTexts>());
        std::vector<std::vector<Stored>> written(stores.size());
        for (int i = 0; i < 300; ++i) {
            for (size_t s = 0; s < stores.size(); ++s) {
                const QString one = numbered("turn ", i * 10 + int(s));
                written[s].push_back({stores[s]->write(0, one), one});
            }
        }
        // The same texts added one by one, each placed under the store's lock.
        TableTexts added;
        for (int i = 0; i < 300; ++i)
            added.add(0, numbered("turn ", i * 10));
        const TableTexts::Memory byAdds = added.memory();
        for (size_t s = 0; s < stores.size(); ++s) {
            QVERIFY(decodes(*stores[s], written[s]));
            const TableTexts::Memory held = stores[s]->memory();
            QCOMPARE(held.texts, size_t(300));
            QCOMPARE(held.used, size_t(300 * 8 * 4));
            // One run open at a time, its rest in the last chunk: the chunks of the adds.
            QCOMPARE(held.used + held.unused, byAdds.used + byAdds.unused);
        }
    }

    // A store a thread wrote one text to takes one chunk of 256 bytes, as one added does: a
    // writer's first run is small.
    void writtenTextCostsLittle()
    {
        TableTexts texts;
        texts.write(0, QStringLiteral("hello world"));
        texts.write(1, QStringLiteral("hello world"));
        const TableTexts::Memory held = texts.memory();
        QCOMPARE(held.texts, size_t(2));
        QCOMPARE(held.used, size_t(2 * 7 * 4));
        QCOMPARE(held.unused, size_t(256 - 2 * 28));
    }

    // The bytes a store holds, its own only: a child counts none of its parent's chunks, and a
    // text that starts a chunk makes the child's first chunk whole.
    void memoryCountsOwnChunks()
    {
        auto parent = std::make_shared<TableTexts>();
        parent->add(0, QStringLiteral("hello world"));
        const TableTexts::Memory held = parent->memory();
        QCOMPARE(held.texts, size_t(1));
        QCOMPARE(held.used, size_t(7 * 4));
        QCOMPARE(held.unused, size_t(256 - 28));

        std::shared_ptr<TableTexts> child = TableTexts::child(parent);
        const TableTexts::Memory empty = child->memory();
        QCOMPARE(empty.texts, size_t(0));
        QCOMPARE(empty.used, size_t(0));
        QCOMPARE(empty.unused, size_t(0));
        QCOMPARE(empty.index, size_t(0));
        child->add(0, QStringLiteral("hello world"));
        const TableTexts::Memory one = child->memory();
        QCOMPARE(one.texts, size_t(1));
        QCOMPARE(one.used, size_t(7 * 4));
        // The child's first chunk is the second of the doubling ones: 128 units.
        QCOMPARE(one.unused, size_t(128 * 4 - 28));
        QVERIFY(one.index > 0);
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstTableTexts)
#include "tst_tabletexts.moc"
