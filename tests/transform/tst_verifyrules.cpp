/*
 * Checks a set of verify rules as a value: what a new set holds, how rules are added, counted and
 * named, and how the set survives a trip through a QVariant. The tests fill a VerifyRules through
 * its setters and compare what its getters hand back. Two later tests look at the kept QVariant
 * itself, one against the nested lists that listForm builds, the other by element addresses that
 * show shared storage. initTestCase has to run first, because a column's default rules take a date
 * format from the current settings.
 */
#include "testmain.h"

#include "transform/VerifyRules.h"

#include "settings/Settings.h"

#include <QTemporaryDir>

#include <functional>

namespace {

// The list form an option's value took before it held the rules themselves.
QVariant listForm(const VerifyRules &rules)
{
    // The result is a pair: the dataset rules, then one entry per column with its id, type and
    // rules. A column C of type 3 with one rule R becomes [C, 3, [R]].
    QVariantList datasetList;
    for (const VerifyRule &rule : rules.datasetRules())
        datasetList.append(rule.toVariant());
    QVariantList columnList;
    for (const ColumnId &column : rules.columns()) {
        QVariantList ruleList;
        for (const VerifyRule &rule : rules.storedColumnRules(column))
            ruleList.append(rule.toVariant());
        // Wrapped in a QVariant because QList::append also accepts a list, and would then add the
        // three items one by one instead of one nested entry.
        columnList.append(QVariant(QVariantList{column.toVariant(), rules.columnType(column), ruleList}));
    }
    return QVariantList{QVariant(datasetList), QVariant(columnList)};
}

using RulesMaker = std::function<VerifyRules()>;

} // namespace

Q_DECLARE_METATYPE(RulesMaker)

class TstVerifyRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newModel();
    void defaultColumnList();
    void setColumnRuleAppends();
    void summaryCountsEnabled();
    void names_data();
    void names();
    void vocabulary();
    void valueTexts_data();
    void valueTexts();
    void ruleVariants();
    void variantRoundTripKeepsOrder();
    void columnsInStableOrder();
    void unitSeparatorsStripped();
    void keptValueReadsAsListForm_data();
    void keptValueReadsAsListForm();
    void keptValueSharesItsRules();

private:
    QTemporaryDir m_dir;
};

void TstVerifyRules::initTestCase()
{
    QVERIFY(m_dir.isValid());
    auto *settings = new Settings(m_dir.filePath(QStringLiteral("settings.ini")));
    // The order of the two lines matters: defaultColumnList expects the first format as the value
    // of the default rule of kind 3.
    settings->setValue(QStringLiteral("date_formats"), QStringLiteral("yyyy-MM-dd\nd/M/yyyy"));
    Settings::setCurrent(settings);
}

void TstVerifyRules::newModel()
{
    VerifyRules rules;
    const QList<VerifyRule> datasetRules = rules.datasetRules();
    QCOMPARE(datasetRules.size(), 6);
    for (int kind = 0; kind < 6; ++kind) {
        QCOMPARE(datasetRules.at(kind).kind, kind);
        QCOMPARE(datasetRules.at(kind).severity, 1);
        QVERIFY(!datasetRules.at(kind).enabled);
    }
    QCOMPARE(datasetRules.at(2).value, QVariant(999));
    QCOMPARE(datasetRules.at(4).value, QVariant(999999));
    QVERIFY(rules.columns().isEmpty());
    QCOMPARE(rules.summary(), QStringLiteral("0 dataset rule(s) and 0 column rule(s)."));

    // Dataset kinds run from 0 to 5, so setting kind 7 must leave the set as it was and not
    // lengthen the list.
    rules.setDatasetRule(7, 1, 2, true);
    QCOMPARE(rules.datasetRules(), VerifyRules().datasetRules());
}

// The first call of columnRules creates a column's default rules and stores them. Asking through
// storedColumnRules creates nothing, so columns() is still empty after it.
void TstVerifyRules::defaultColumnList()
{
    VerifyRules rules;
    const ColumnId column(2, 1);
    QVERIFY(rules.storedColumnRules(ColumnId(2, 9)).isEmpty());
    QVERIFY(rules.columns().isEmpty());

    const QList<VerifyRule> list = rules.columnRules(column);
    QCOMPARE(list.size(), 54);
    QList<int> kinds;
    for (const VerifyRule &rule : list) {
        kinds.append(rule.kind);
        QCOMPARE(rule.severity, 1);
        QVERIFY(!rule.enabled);
    }
    // The default list does not follow the kind numbers: 47 and 48 come right after 4, and 53 and
    // 43 before 9. A kind has to be searched for, not used as an index.
    QCOMPARE(kinds.mid(0, 12), (QList<int>{0, 1, 2, 3, 4, 47, 48, 7, 8, 53, 43, 9}));
    QCOMPARE(kinds.last(), 46);
    QCOMPARE(list.at(3).value, QVariant(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(list.at(1).value, QVariant(QStringLiteral("NaN")));
    QCOMPARE(rules.columns(), (QList<ColumnId>{column}));
    // Asking again returns the stored list.
    rules.setColumnRule(column, 7, QVariant(), 2, true);
    QCOMPARE(rules.columnRules(column).size(), 55);
    QCOMPARE(rules.columnType(ColumnId(4, 4)), 0);
}

void TstVerifyRules::setColumnRuleAppends()
{
    VerifyRules rules;
    const ColumnId column(1, 1);
    rules.setColumnRule(column, 7, QVariant(), 1, true);
    rules.setColumnRule(column, 7, QVariant(), 2, false);
    QCOMPARE(rules.storedColumnRules(column).size(), 2);
    // The flag limits the map to enabled rules. With false the disabled second rule counts too and
    // its severity 2 shows; with true the first is left alone and gives 1.
    QCOMPARE(rules.columnRuleSeverities(false).value(qMakePair(column, 7)), 2);
    QCOMPARE(rules.columnRuleSeverities(true).value(qMakePair(column, 7)), 1);
    QCOMPARE(rules.enabledColumnRules(column).size(), 1);
    QCOMPARE(rules.datasetRuleSeverities(true).size(), 0);
    QCOMPARE(rules.datasetRuleSeverities(false).size(), 6);
}

void TstVerifyRules::summaryCountsEnabled()
{
    VerifyRules rules;
    rules.setDatasetRule(5, QVariant(), 2, true);
    rules.setColumnRule(ColumnId(1, 1), 7, QVariant(), 1, true);
    rules.setColumnRule(ColumnId(1, 1), 8, QVariant(), 1, false);
    rules.setColumnRule(ColumnId(1, 2), 24, QVariant(), 1, true);
    QCOMPARE(rules.summary(), QStringLiteral("1 dataset rule(s) and 2 column rule(s)."));
}

// A colon is added just where a value follows the name: kind 9 gets one, while kind 4 stays plain
// although a colon is asked for. The first numbers past the last kind, 54 and 6, give an empty
// name.
void TstVerifyRules::names_data()
{
    QTest::addColumn<bool>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withColon");
    QTest::addColumn<QString>("expected");
    QTest::newRow("minimum value") << true << 9 << true << "Minimum value:";
    QTest::newRow("no duplicates takes no value") << true << 4 << true << "No duplicate values";
    QTest::newRow("date minimum plain") << true << 13 << false << "Minimum value";
    QTest::newRow("telephone") << true << 31 << false << "Is valid telephone num.";
    QTest::newRow("unknown column kind") << true << 54 << true << "";
    QTest::newRow("cols minimum") << false << 1 << true << "Minimum number of cols:";
    QTest::newRow("empty rows") << false << 5 << true << "No empty rows";
    QTest::newRow("unknown dataset kind") << false << 6 << false << "";
}

void TstVerifyRules::names()
{
    QFETCH(bool, column);
    QFETCH(int, kind);
    QFETCH(bool, withColon);
    QFETCH(QString, expected);
    QCOMPARE(column ? VerifyRules::columnRuleName(kind, withColon)
                    : VerifyRules::datasetRuleName(kind, withColon),
             expected);
}

// Numbers outside the known range fall back to a default instead of failing: severity 9 reads as
// Information, type 9 as Text, with the rule kinds of type 0.
void TstVerifyRules::vocabulary()
{
    QCOMPARE(VerifyRules::severityName(2), QStringLiteral("Error"));
    QCOMPARE(VerifyRules::severityName(9), QStringLiteral("Information"));
    QCOMPARE(VerifyRules::columnTypeName(3), QStringLiteral("Numeric (integer)"));
    QCOMPARE(VerifyRules::columnTypeName(9), QStringLiteral("Text"));
    QCOMPARE(VerifyRules::ruleKindsForType(0).size(), 40);
    QCOMPARE(VerifyRules::ruleKindsForType(9), VerifyRules::ruleKindsForType(0));
    QCOMPARE(VerifyRules::ruleKindsForType(1), (QList<int>{0, 17, 19}));
    QCOMPARE(VerifyRules::conflictingKinds(22), (QList<int>{20, 53}));
    QCOMPARE(VerifyRules::conflictingKinds(53).size(), 52);
    QCOMPARE(VerifyRules::conflictingKinds(0), (QList<int>{53}));
    QVERIFY(VerifyRules::conflictingKinds(54).isEmpty());
    QVERIFY(VerifyRules::isWholeColumnRule(19) && !VerifyRules::isWholeColumnRule(7));
    QVERIFY(VerifyRules::columnRuleToolTip(36).contains(QChar(0x20AC)));
    QVERIFY(VerifyRules::columnRuleToolTip(60).isEmpty());
    QCOMPARE(VerifyRules::datasetRuleValueKind(2), VerifyValueKind::Count);
    QCOMPARE(VerifyRules::columnRuleValueKind(13), VerifyValueKind::Date);
}

// The value kinds are the underlying numbers of VerifyValueKind, so reordering that enum changes
// what these rows test. Reals print with six significant digits: 999999 still fits, 1234567
// becomes 1.23457e+06.
void TstVerifyRules::valueTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("valueKind");
    QTest::addColumn<QString>("text");
    QTest::newRow("real") << QVariant(999999.0) << 3 << "999999";
    QTest::newRow("real six digits") << QVariant(1234567.0) << 3 << "1.23457e+06";
    QTest::newRow("date") << QVariant(QDate(2000, 1, 1)) << 6 << "2000-01-01";
    QTest::newRow("integer") << QVariant(-5) << 4 << "-5";
    QTest::newRow("list") << QVariant("a,b") << 2 << "a,b";
    QTest::newRow("none") << QVariant("x") << 0 << "";
}

void TstVerifyRules::valueTexts()
{
    QFETCH(QVariant, value);
    QFETCH(int, valueKind);
    QFETCH(QString, text);
    QCOMPARE(verifyValueToText(value, static_cast<VerifyValueKind>(valueKind)), text);
    // Text that is no integer reads as a valid 0, whereas the kind that takes no value gives an
    // invalid QVariant.
    QCOMPARE(verifyValueFromText(VerifyValueKind::Integer, QStringLiteral("abc")), QVariant(0));
    QVERIFY(!verifyValueFromText(VerifyValueKind::None, QStringLiteral("x")).isValid());
}

void TstVerifyRules::ruleVariants()
{
    const VerifyRule rule(17, QStringLiteral("a,,b"), 2, true);
    QCOMPARE(VerifyRule::columnRuleFromVariant(rule.toVariant()), rule);
    QCOMPARE(rule.listValue(), (QStringList{"a", "", "b"}));
    // A variant of the wrong shape still yields a rule, but its kind is one past the last real
    // one: 54 for columns, 6 for datasets.
    QCOMPARE(VerifyRule::columnRuleFromVariant(QVariantList{1, 2, 3}).kind, 54);
    QCOMPARE(VerifyRule::datasetRuleFromVariant(QVariant()).kind, 6);
}

void TstVerifyRules::variantRoundTripKeepsOrder()
{
    VerifyRules rules;
    rules.setDatasetRule(1, 3, 0, true);
    rules.setColumnType(ColumnId(1, 2), 3);
    rules.setColumnRule(ColumnId(1, 2), 12, 50, 2, true);
    rules.setColumnRule(ColumnId(1, 2), 0, QStringLiteral("Id"), 1, false);
    rules.setColumnType(ColumnId(1, 3), 4); // a type without rules is not kept
    const VerifyRules back = verifyRulesFromVariant(verifyRulesToVariant(rules));
    QCOMPARE(back.datasetRules(), rules.datasetRules());
    QCOMPARE(back.storedColumnRules(ColumnId(1, 2)), rules.storedColumnRules(ColumnId(1, 2)));
    QCOMPARE(back.columns(), (QList<ColumnId>{ColumnId(1, 2)}));
    QCOMPARE(back.columnType(ColumnId(1, 2)), 3);
    // A list without the expected parts reads as a fresh set, default dataset rules included, not
    // as a half-filled one.
    QCOMPARE(verifyRulesFromVariant(QVariantList{1}), VerifyRules());
}

void TstVerifyRules::columnsInStableOrder()
{
    VerifyRules rules;
    const QList<ColumnId> ids{ColumnId(9, 1), ColumnId(2, 5), ColumnId(2, 1), ColumnId(-1, 0)};
    for (const ColumnId &id : ids)
        rules.setColumnRule(id, 7, QVariant(), 1, true);
    QCOMPARE(rules.columns(),
             (QList<ColumnId>{ColumnId(-1, 0), ColumnId(2, 1), ColumnId(2, 5), ColumnId(9, 1)}));
}

void TstVerifyRules::unitSeparatorsStripped()
{
    VerifyRules rules;
    rules.setColumnRule(ColumnId(1, 1), 23, QStringLiteral("a") + QChar(0x1F) + QStringLiteral("b"), 1,
                        true);
    QCOMPARE(rules.storedColumnRules(ColumnId(1, 1)).first().value, QVariant(QStringLiteral("ab")));
}

// An option's value reads back as the same rules its list form read back as, also when written
// and read a second time.
void TstVerifyRules::keptValueReadsAsListForm_data()
{
    // Rows carry functions instead of finished sets, because the test calls each one twice to get
    // two sets built apart, and one row must change the settings while building.
    QTest::addColumn<RulesMaker>("make");
    // The makers capture these ids by value, since they run after this function has returned.
    const ColumnId a(1, 2), b(1, 3), c(4, 1);
    QTest::newRow("none") << RulesMaker([] { return VerifyRules(); });
    QTest::newRow("dataset rules") << RulesMaker([] {
        VerifyRules rules;
        rules.setDatasetRule(1, 3, 0, true);
        rules.setDatasetRule(5, QVariant(), 2, true);
        return rules;
    });
    QTest::newRow("typed column, untyped column, type alone") << RulesMaker([=] {
        VerifyRules rules;
        rules.setColumnType(a, 3);
        rules.setColumnRule(a, 12, 50, 2, true);
        rules.setColumnRule(b, 0, QStringLiteral("Id"), 1, false);
        rules.setColumnType(c, 4);
        return rules;
    });
    // Kind 54 is what columnRuleFromVariant gives for an unreadable rule. It stands before and
    // after a real rule, so both forms must treat it alike at either end.
    QTest::newRow("rules of no kind among others") << RulesMaker([=] {
        VerifyRules rules;
        rules.setColumnRule(a, 54, QStringLiteral("x"), 1, true);
        rules.setColumnRule(a, 23, QStringLiteral("y"), 2, true);
        rules.setColumnRule(a, 54, QVariant(), 1, false);
        return rules;
    });
    QTest::newRow("only rules of no kind") << RulesMaker([=] {
        VerifyRules rules;
        rules.setColumnType(a, 2);
        rules.setColumnRule(a, 54, QStringLiteral("x"), 1, true);
        rules.setColumnRule(b, 7, QVariant(), 1, true);
        return rules;
    });
    QTest::newRow("default list") << RulesMaker([=] {
        VerifyRules rules;
        rules.columnRules(a);
        rules.setColumnType(a, 4);
        return rules;
    });
    QTest::newRow("default date format holding a separator") << RulesMaker([=] {
        Settings *settings = Settings::current();
        const QString formats = settings->dateFormatsText();
        // This way the separator reaches a default rule through the settings and not through
        // setColumnRule, which strips it. The old formats are put back before returning, because
        // the whole run shares these settings and the maker is called twice.
        settings->setDateFormats(QStringLiteral("d") + QChar(0x1F) + QStringLiteral("M"));
        VerifyRules rules;
        rules.columnRules(a);
        settings->setDateFormats(formats);
        return rules;
    });
    QTest::newRow("null column id") << RulesMaker([] {
        VerifyRules rules;
        rules.setColumnRule(ColumnId(), 16, 9, 0, true);
        return rules;
    });
}

void TstVerifyRules::keptValueReadsAsListForm()
{
    QFETCH(RulesMaker, make);
    // Both results have made one trip, through the kept value or through the lists. They are
    // compared with each other and not with the original, because a type without rules is lost on
    // the way.
    const VerifyRules rules = make();
    const VerifyRules once = verifyRulesFromVariant(verifyRulesToVariant(rules));
    const VerifyRules onceAsList = verifyRulesFromVariant(listForm(rules));
    QCOMPARE(once, onceAsList);
    QCOMPARE(once.columns(), onceAsList.columns());
    for (const ColumnId &column : onceAsList.columns())
        QCOMPARE(once.storedColumnRules(column), onceAsList.storedColumnRules(column));
    QCOMPARE(verifyRulesFromVariant(verifyRulesToVariant(once)), verifyRulesFromVariant(listForm(onceAsList)));
    // Values compare by their rules, as options' values do for undo and edits.
    QVERIFY(verifyRulesToVariant(rules) == verifyRulesToVariant(make()));
    // Guards against an equality that holds for any pair. Column 7, 7 is used by no maker, and
    // changing the copy leaves the original set alone.
    VerifyRules other = rules;
    other.setColumnRule(ColumnId(7, 7), 7, QVariant(), 1, true);
    QVERIFY(verifyRulesToVariant(rules) != verifyRulesToVariant(other));
}

// Reading the value back hands out its own rules rather than a copy of every rule: a million rules
// are then kept once.
void TstVerifyRules::keptValueSharesItsRules()
{
    VerifyRules rules;
    for (int i = 0; i < 100; ++i)
        rules.setColumnRule(ColumnId(1, 1), 23, QString::number(i), 1, true);
    const QVariant value = verifyRulesToVariant(rules);
    const VerifyRules first = verifyRulesFromVariant(value);
    const VerifyRules second = verifyRulesFromVariant(value);
    // QList copies share their storage until one is written to, so equal element addresses prove
    // one storage and not just equal rules. The lists are const so that reading them cannot detach
    // them.
    const QList<VerifyRule> firstRules = first.storedColumnRules(ColumnId(1, 1));
    const QList<VerifyRule> secondRules = second.storedColumnRules(ColumnId(1, 1));
    QCOMPARE(firstRules.size(), 100);
    QCOMPARE(&firstRules.at(99), &secondRules.at(99));
    QCOMPARE(&firstRules.at(0), &rules.storedColumnRules(ColumnId(1, 1)).at(0));
    // A run asks for the enabled rules: when all are, it gets them without a copy too.
    QCOMPARE(&first.enabledColumnRules(ColumnId(1, 1)).at(99), &firstRules.at(99));
    // One disabled rule means the stored list can no longer serve as the enabled one: 101 rules
    // are stored, 100 are enabled, and the last of those holds 99.
    VerifyRules some = first;
    some.setColumnRule(ColumnId(1, 1), 7, QVariant(), 1, false);
    const QList<VerifyRule> enabled = some.enabledColumnRules(ColumnId(1, 1));
    QCOMPARE(enabled.size(), 100);
    QCOMPARE(enabled.last().value, QVariant(QStringLiteral("99")));
}

MIROVANE_TEST_GUILESS_MAIN(TstVerifyRules)
#include "tst_verifyrules.moc"
