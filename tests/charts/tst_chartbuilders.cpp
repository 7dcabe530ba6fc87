/*
 * Builds charts from small tables and compares what they hold with text spelled out beside each
 * table. A row of builders_data() goes through builders(), which runs the chart in a Fixture and
 * turns its series and axes into strings with describeSeries() and describeAxis(). The other tests
 * look at pie labels, repeated X values, the check for ordered X and numbers typed in a comma
 * locale. The default locale is shared by the whole process and decides how cells are read, so
 * init() sets it again before each test.
 */
#include "charts/ChartTestSupport.h"

#include "testmain.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

// Qt Charts classes live in a namespace of their own in Qt 5; this makes their short names usable
// here.
QT_CHARTS_USE_NAMESPACE

using namespace chart_test;

namespace {

// The %1 markers write numbers with a decimal point whatever the default locale is. So "1,1.5" is
// x 1 and y 1.5, even in the German test.
QString points(const QXYSeries *series)
{
    QStringList texts;
    for (const QPointF &p : series->pointsVector())
        texts.append(QStringLiteral("%1,%2").arg(p.x()).arg(p.y()));
    return texts.join(QLatin1Char(' '));
}

// What the chart holds, one line per series, in a form a test can spell out.
QStringList describeSeries(const QChart *chart)
{
    // A bar series gives one line per bar set, not one in total: grouped bars of A and B are a
    // single QBarSeries but two lines.
    QStringList lines;
    for (const QAbstractSeries *series : chart->series()) {
        // The class name tells a spline from a straight line or a scatter, as all three pass the
        // same cast to QXYSeries below.
        const QString kind = QString::fromLatin1(series->metaObject()->className()).remove(QStringLiteral("QtCharts::"));
        // An area is no QXYSeries itself. Its points sit in an upper and an optional lower line,
        // so it needs a branch of its own.
        if (const auto *area = qobject_cast<const QAreaSeries *>(series)) {
            QString line = QStringLiteral("%1 '%2': %3").arg(kind, area->name(), points(area->upperSeries()));
            // An area without a lower line stands on the axis. In the stacked case this is A,
            // while B reads "1,4 2,6 over 1,1 2,2".
            if (area->lowerSeries())
                line += QStringLiteral(" over %1").arg(points(area->lowerSeries()));
            lines.append(line);
        } else if (const auto *xy = qobject_cast<const QXYSeries *>(series)) {
            lines.append(QStringLiteral("%1 '%2': %3").arg(kind, xy->name(), points(xy)));
        } else if (const auto *bars = qobject_cast<const QAbstractBarSeries *>(series)) {
            for (const QBarSet *set : bars->barSets()) {
                QStringList values;
                for (int i = 0; i < set->count(); ++i)
                    values.append(QString::number(set->at(i)));
                lines.append(QStringLiteral("%1 '%2': %3").arg(kind, set->label(), values.join(QLatin1Char(' '))));
            }
        } else if (const auto *pie = qobject_cast<const QPieSeries *>(series)) {
            // The sizes are part of the text because they tell a pie from a donut: a pie ends in
            // "/0", a donut in "/0.35".
            QStringList slices;
            for (const QPieSlice *slice : pie->slices())
                slices.append(QStringLiteral("%1=%2").arg(slice->label()).arg(slice->value()));
            lines.append(QStringLiteral("%1 %2/%3: %4")
                             .arg(kind)
                             .arg(pie->pieSize())
                             .arg(pie->holeSize())
                             .arg(slices.join(QLatin1Char(' '))));
        }
    }
    return lines;
}

// A missing axis is a normal answer, "none": pies have no axes, and neither has a chart left
// without series.
QString describeAxis(const QAbstractAxis *axis)
{
    if (!axis)
        return QStringLiteral("none");
    // categories() is not a const method in Qt 5, hence the cast; the axis is not changed.
    if (auto *categories = qobject_cast<QBarCategoryAxis *>(const_cast<QAbstractAxis *>(axis)))
        return QStringLiteral("categories %1").arg(categories->categories().join(QLatin1Char(',')));
    if (const auto *value = qobject_cast<const QValueAxis *>(axis))
        return QStringLiteral("value %1..%2").arg(value->min()).arg(value->max());
    if (const auto *log = qobject_cast<const QLogValueAxis *>(axis))
        return QStringLiteral("log%1 %2..%3").arg(log->base()).arg(log->min()).arg(log->max());
    return QStringLiteral("other");
}

} // namespace

class TstChartBuilders : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row, so the German locale set by
    // one test does not reach the next.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void builders_data();
    void builders();
    void pieLabels();
    void checkDuplicateXListsFiveAndCountsTheRest();
    void isXOrdered_data();
    void isXOrdered();
    void commaLocaleReadsItsOwnNumbers();
};

void TstChartBuilders::builders_data()
{
    // The first seven columns set the chart up, and the last four, from "info" on, are what it
    // must then hold. Enums travel as int, which needs no metatype declaration.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("xAs");
    QTest::addColumn<int>("yScale");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("ys");
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("series");
    QTest::addColumn<QString>("axes");

    const QStringList xy{"X", "Y"};
    const QStringList xab{"X", "A", "B"};
    // builders() casts these numbers straight to the enums, so they have to follow any change in
    // the order of ChartType, ChartLayout, XAxisAs and AxisScale.
    const int scatter = 1, line = 2, smooth = 3, area = 4, vbar = 5, hbar = 6, pie = 7, donut = 8;
    const int grouped = 0, stacked = 2;
    const int automatic = 0, numeric = 1, text = 2;
    const int linear = 0, log10 = 2;

    // One repeated X text stops the whole chart, not just the repeated rows: no series and no axes
    // are left, only the two warnings.
    QTest::newRow("line, text X a b a: no series")
        << line << grouped << text << linear << xy << QList<QStringList>{{"a", "1"}, {"b", "2"}, {"a", "3"}}
        << QStringList{"Y"} << QStringList{}
        << QStringList{"X axis value 'a' occurs 2 times",
                       "Duplicate values are not allowed for an X axis of type text in Line charts\n"
                       "You can use a 'Count' transform to sum duplicates."}
        << QStringList{} << "none / none";
    // The same table that a line chart refuses: a gets 1 + 3 = 4 and b keeps 2. The messages are
    // information here, not warnings.
    QTest::newRow("bars over a b a are summed")
        << vbar << grouped << automatic << linear << xy << QList<QStringList>{{"a", "1"}, {"b", "2"}, {"a", "3"}}
        << QStringList{"Y"}
        << QStringList{"X axis value 'a' occurs 2 times", "Y values with the same X value are summed"}
        << QStringList{} << QStringList{"QBarSeries 'Y': 4 2"} << "categories a,b / value 0..4";
    // xAxis() still gives the categories and yAxis() the values, though the bars lie down. The bad
    // cell 'x' counts as 0, which keeps B's 3 in its place, and both stacks reach 3 (1 + 2 and 0 +
    // 3). An empty X text is named "(empty)".
    QTest::newRow("horizontal stacked bars turn the axes")
        << hbar << stacked << automatic << linear << xab << QList<QStringList>{{"", "1", "2"}, {"b", "x", "3"}}
        << QStringList{"A", "B"} << QStringList{}
        << QStringList{"'x' is not a valid number in column 'A' at row 2"}
        << QStringList{"QHorizontalStackedBarSeries 'A': 1 0", "QHorizontalStackedBarSeries 'B': 2 3"}
        << "categories (empty),b / value 0..3";
    // The set keeps a 0 for the refused cell so that 100 stays over category b. The axis starts at
    // 1, as a logarithmic one cannot start at 0.
    QTest::newRow("bars on a log axis skip what it cannot show")
        << vbar << grouped << automatic << log10 << xy << QList<QStringList>{{"a", "0"}, {"b", "100"}}
        << QStringList{"Y"} << QStringList{}
        << QStringList{"'0' is not a valid number for a logarithmic axis in column 'Y' at row 1 (must be > 0)"}
        << QStringList{"QBarSeries 'Y': 0 100"} << "categories a,b / log10 1..100";
    // B's upper line is the sum, 1 + 3 = 4 and 2 + 4 = 6, and its lower line is A's upper one. The
    // Y range has to reach the sum 6, not the largest cell, 4.
    QTest::newRow("stacked area: B over A")
        << area << stacked << automatic << linear << xab << QList<QStringList>{{"1", "1", "3"}, {"2", "2", "4"}}
        << QStringList{"A", "B"} << QStringList{"X axis interpreted as Numeric"} << QStringList{}
        << QStringList{"QAreaSeries 'A': 1,1 2,2", "QAreaSeries 'B': 1,4 2,6 over 1,1 2,2"}
        << "value 1..2 / value 1..6";
    // The empty cell adds nothing to A's 2, so B has a point at 2,2 and is not cut short. It is
    // still reported as a bad number.
    QTest::newRow("stacked line keeps the stack closed over an empty cell")
        << line << stacked << numeric << linear << xab << QList<QStringList>{{"1", "1", "3"}, {"2", "2", ""}}
        << QStringList{"A", "B"} << QStringList{}
        << QStringList{"'' is not a valid number in column 'B' at row 2"}
        << QStringList{"QLineSeries 'A': 1,1 2,2", "QLineSeries 'B': 1,4 2,2"} << "value 1..2 / value 1..4";
    // Rows with a bad Y give no point and do not stretch the X axis either: only x 8 counts. A
    // single scatter point gets half a unit on each side, 7.5 to 8.5.
    QTest::newRow("seven bad cells: five shown, two counted")
        << scatter << grouped << numeric << linear << xy
        << QList<QStringList>{{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}, {"6", "f"}, {"7", "g"},
                              {"8", "8"}}
        << QStringList{"Y"} << QStringList{}
        << QStringList{"'a' is not a valid number in column 'Y' at row 1",
                       "'b' is not a valid number in column 'Y' at row 2",
                       "'c' is not a valid number in column 'Y' at row 3",
                       "'d' is not a valid number in column 'Y' at row 4",
                       "'e' is not a valid number in column 'Y' at row 5", "+ 2 others"}
        << QStringList{"QScatterSeries 'Y': 8,8"} << "value 7.5..8.5 / value 7.5..8.5";
    // One cell over the limit of five checks the singular, "1 other".
    QTest::newRow("six bad cells: one other")
        << scatter << grouped << numeric << linear << xy
        << QList<QStringList>{{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}, {"6", "f"}, {"7", "7"}}
        << QStringList{"Y"} << QStringList{}
        << QStringList{"'a' is not a valid number in column 'Y' at row 1",
                       "'b' is not a valid number in column 'Y' at row 2",
                       "'c' is not a valid number in column 'Y' at row 3",
                       "'d' is not a valid number in column 'Y' at row 4",
                       "'e' is not a valid number in column 'Y' at row 5", "+ 1 other"}
        << QStringList{"QScatterSeries 'Y': 7,7"} << "value 6.5..7.5 / value 6.5..7.5";
    // A bad X drops the row with its good Y, so the Y axis ends at 3 and not at 4.
    QTest::newRow("a numeric X column with text in its fourth row")
        << scatter << grouped << numeric << linear << xy
        << QList<QStringList>{{"1", "1"}, {"2", "2"}, {"3", "3"}, {"abc", "4"}} << QStringList{"Y"} << QStringList{}
        << QStringList{"'abc' is not a valid number in column 'X' at row 4"}
        << QStringList{"QScatterSeries 'Y': 1,1 2,2 3,3"} << "value 1..3 / value 1..3";
    // Text X values are plotted at their row's index, 0 and 1, and the categories keep the order
    // of the rows, b before a.
    QTest::newRow("automatic X of texts")
        << scatter << grouped << automatic << linear << xy << QList<QStringList>{{"b", "1"}, {"a", "2"}}
        << QStringList{"Y"} << QStringList{"X axis interpreted as Text"} << QStringList{}
        << QStringList{"QScatterSeries 'Y': 0,1 1,2"} << "categories b,a / value 1..2";
    // The space between the outer size 0.8 and the hole 0.35 is shared out: 0.45 / 3 = 0.15 less
    // for each further column, so 0.8, 0.65, 0.5. With more than one column the label starts with
    // the column's name.
    QTest::newRow("donut of three columns: rings inside each other")
        << donut << grouped << automatic << linear << QStringList{"X", "A", "B", "C"}
        << QList<QStringList>{{"a", "1", "2", "3"}, {"b", "1", "2", "3"}} << QStringList{"A", "B", "C"}
        << QStringList{} << QStringList{}
        << QStringList{"QPieSeries 0.8/0.35: A / a=1 A / b=1", "QPieSeries 0.65/0.35: B / a=2 B / b=2",
                       "QPieSeries 0.5/0.35: C / a=3 C / b=3"}
        << "none / none";
    // Zeros make no slices, and a column without slices makes no series. The run still ends up to
    // date, with a warning.
    QTest::newRow("pie of zeros has no slices")
        << pie << grouped << automatic << linear << xy << QList<QStringList>{{"a", "0"}, {"b", "0"}}
        << QStringList{"Y"} << QStringList{} << QStringList{"No data points for column 'Y'"} << QStringList{}
        << "none / none";
    // The zero row gives no slice, so one data point is left. With a single Y column the label is
    // the bare X text.
    QTest::newRow("pie of one slice and a negative")
        << pie << grouped << automatic << linear << xy << QList<QStringList>{{"a", "-2"}, {"", "0"}}
        << QStringList{"Y"} << QStringList{}
        << QStringList{"1 data point for column 'Y'", "Pie charts are not a good choice for negative values "
                                                      "(1 negative value)"}
        // The slice keeps the sum; a pie draws its size, so Qt shows it as 2.
        << QStringList{"QPieSeries 0.8/0: a=2"} << "none / none";
    // Grouped areas are drawn from the cells themselves, so B is 3 and 4 here where the stacked
    // case has 4 and 6. The warning depends on the layout and the opacity, not on whether these
    // two areas do overlap.
    QTest::newRow("grouped areas at full opacity may hide each other")
        << area << grouped << numeric << linear << xab << QList<QStringList>{{"1", "1", "3"}, {"2", "2", "4"}}
        << QStringList{"A", "B"} << QStringList{}
        << QStringList{"Data may be obscured in grouped Area charts - try stacked or faceted instead or set the "
                       "series opacity to < 100%"}
        << QStringList{"QAreaSeries 'A': 1,1 2,2", "QAreaSeries 'B': 1,3 2,4"} << "value 1..2 / value 1..4";
    // The Y range follows the data, -2 to -1, and is not stretched to include 0.
    QTest::newRow("area of negative values")
        << area << grouped << numeric << linear << xy << QList<QStringList>{{"1", "-1"}, {"2", "-2"}}
        << QStringList{"Y"} << QStringList{}
        << QStringList{"Area charts are not a good choice for negative values (2 negative values )"}
        << QStringList{"QAreaSeries 'Y': 1,-1 2,-2"} << "value 1..2 / value -2..-1";
    // A spline can swing past its points between them. The Y range 0 to 10 grows by a twentieth of
    // its length, 0.5, at both ends; X stays as it is.
    QTest::newRow("smooth line gets room above and below")
        << smooth << grouped << numeric << linear << xy << QList<QStringList>{{"1", "0"}, {"2", "10"}}
        << QStringList{"Y"} << QStringList{} << QStringList{} << QStringList{"QSplineSeries 'Y': 1,0 2,10"}
        << "value 1..2 / value -0.5..10.5";
    // Unlike bars, a line leaves refused cells out altogether. The one point left gets no margin
    // as a scatter point would, so both ranges start and end on it: 3..3 and 10..10.
    QTest::newRow("log Y line: zero and negative give no point")
        << line << grouped << numeric << log10 << xy << QList<QStringList>{{"1", "0"}, {"2", "-3"}, {"3", "10"}}
        << QStringList{"Y"} << QStringList{}
        << QStringList{"'0' is not a valid number for a logarithmic axis in column 'Y' at row 1 (must be > 0)",
                       "'-3' is not a valid number for a logarithmic axis in column 'Y' at row 2 (must be > 0)",
                       "1 data point for column 'Y'"}
        << QStringList{"QLineSeries 'Y': 3,10"} << "value 3..3 / log10 10..10";
    // A and B share the X values, so the warning comes once and not once per column. The points
    // stay in row order, 1 3 2; nothing is sorted for the user.
    QTest::newRow("line out of order: its own text, once per build")
        << line << grouped << numeric << linear << xab << QList<QStringList>{{"1", "1", "1"}, {"3", "2", "2"},
                                                                             {"2", "3", "3"}}
        << QStringList{"A", "B"} << QStringList{}
        << QStringList{"X values are not ordered in column 'X, use a 'Sort' transform to sort them"}
        << QStringList{"QLineSeries 'A': 1,1 3,2 2,3", "QLineSeries 'B': 1,1 3,2 2,3"} << "value 1..3 / value 1..3";
    QTest::newRow("area out of order")
        << area << grouped << numeric << linear << xy << QList<QStringList>{{"1", "1"}, {"3", "2"}, {"2", "3"}}
        << QStringList{"Y"} << QStringList{}
        << QStringList{"X values are not ordered in column 'X', use a 'Sort' transform to sort them"}
        << QStringList{"QAreaSeries 'Y': 1,1 3,2 2,3"} << "value 1..3 / value 1..3";
    // Column A leaves no empty series behind, and B alone sets the ranges. The warnings about its
    // cells come before the one about the column.
    QTest::newRow("a column without numbers is dropped")
        << line << grouped << numeric << linear << xab << QList<QStringList>{{"1", "x", "1"}, {"2", "y", "2"}}
        << QStringList{"A", "B"} << QStringList{}
        << QStringList{"'x' is not a valid number in column 'A' at row 1",
                       "'y' is not a valid number in column 'A' at row 2", "No data points for column 'A'"}
        << QStringList{"QLineSeries 'B': 1,1 2,2"} << "value 1..2 / value 1..2";
    // "$1" and "€4" are read as 1 and 4, and the spaces around " 2 " are ignored, all without a
    // warning.
    QTest::newRow("currency symbols are dropped")
        << scatter << grouped << numeric << linear << xy << QList<QStringList>{{"$1", " 2 "}, {"3", "€4"}}
        << QStringList{"Y"} << QStringList{} << QStringList{} << QStringList{"QScatterSeries 'Y': 1,2 3,4"}
        << "value 1..3 / value 2..4";
}

void TstChartBuilders::builders()
{
    QFETCH(int, type);
    QFETCH(int, layout);
    QFETCH(int, xAs);
    QFETCH(int, yScale);
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, ys);
    QFETCH(QStringList, info);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, series);
    QFETCH(QString, axes);

    // The X column is the one named first in the header; the Y columns are named by the data row.
    Fixture f(table(header, rows));
    f.choose(ChartType(type), header.first(), ys, ChartLayout(layout));
    f.chart->setXAxisAs(XAxisAs(xAs));
    f.chart->setYAxisScale(AxisScale(yScale));
    // Nice numbers would move the ranges this table checks.
    f.chart->setXAxisNiceValues(false);
    f.chart->setYAxisNiceValues(false);
    // Bad cells, refused duplicates and even a chart without series are no errors: all rows of the
    // table have to end up to date.
    QCOMPARE(f.run(), NodeStatus::UpToDate);

    // Whole lists are compared, so an extra message or another order fails as well as a missing
    // one.
    QCOMPARE(f.chart->infoMessages(), info);
    QCOMPARE(f.chart->warnings(), warnings);
    // None of the rows uses the faceted layout, so there is one view however many Y columns are
    // drawn.
    QCOMPARE(f.views().size(), 1);
    ChartView *view = f.views().first();
    QCOMPARE(describeSeries(view->chart()), series);
    QCOMPARE(describeAxis(view->xAxis()) + " / " + describeAxis(view->yAxis()), axes);
    // The placeholder and the series exclude each other: "No data" stands in the view just when no
    // series was made.
    QCOMPARE(view->placeholderText(), series.isEmpty() ? QString("No data") : QString());
}

void TstChartBuilders::pieLabels()
{
    // Long names are cut for labels, and labels are shown as typed, markup and all.
    const QString longName = QString(40, QLatin1Char('n'));
    // A name of 40 letters is over the label's limit, and the two X texts cover markup and an
    // empty cell.
    Fixture f(table({"X", longName, "B"}, {{"<b>x</b>", "1", "2"}, {"", "3", "4"}}));
    f.choose(ChartType::Pie, "X", {longName, "B"});
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    const QList<QAbstractSeries *> pies = f.firstChart()->series();
    QCOMPARE(pies.size(), 2);
    const auto *first = qobject_cast<QPieSeries *>(pies.first());
    // The column name is cut to 29 letters plus an ellipsis, 30 characters together. The angle
    // brackets are escaped so that they show as text and do not turn the label bold.
    QCOMPARE(first->slices().first()->label(),
             QString(29, QLatin1Char('n')) + QChar(0x2026) + " / &lt;b&gt;x&lt;/b&gt;");
    QCOMPARE(first->slices().last()->label(), QString(29, QLatin1Char('n')) + QChar(0x2026) + " / (empty)");
    QCOMPARE(first->pieSize(), 0.8);
    // A pie has no hole, so two columns share the full 0.8: the second is 0.8 - 0.8 / 2 = 0.4.
    QCOMPARE(qobject_cast<QPieSeries *>(pies.last())->pieSize(), 0.4);
}

void TstChartBuilders::checkDuplicateXListsFiveAndCountsTheRest()
{
    QList<QStringList> rows;
    // Each of the eight texts gets two rows here; the two rows added after the loop give a its
    // third and z its only one.
    for (const char *x : {"a", "b", "c", "d", "e", "f", "g", "h"})
        rows << QStringList{QString::fromLatin1(x), "1"} << QStringList{QString::fromLatin1(x), "2"};
    rows << QStringList{"a", "3"} << QStringList{"z", "1"};
    Fixture f(table({"X", "Y"}, rows));
    f.choose(ChartType::VerticalBar, "X", {"Y"});
    // The run comes first because it makes the view that is asked below.
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    ChartView *view = f.views().first();
    QStringList categories;
    QStringList messages;
    // True means that repeated values were found. The categories list each text once, in order of
    // first appearance, and include z, which is not repeated.
    QVERIFY(view->checkDuplicateX(categories, messages));
    QCOMPARE(categories, (QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "z"}));
    // Eight texts repeat: five are listed and 8 - 5 = 3 are counted. Messages follow first
    // appearance, with a's count of 3 including the row at the end.
    QCOMPARE(messages, (QStringList{"X axis value 'a' occurs 3 times", "X axis value 'b' occurs 2 times",
                                    "X axis value 'c' occurs 2 times", "X axis value 'd' occurs 2 times",
                                    "X axis value 'e' occurs 2 times", "+ 3 more"}));
}

// Ordered means rising throughout or falling throughout. Equal neighbours fit both, so the
// direction comes from the first step that is not flat: in 2, 2, 1, 3 it is down, and the step to
// 3 breaks it.
void TstChartBuilders::isXOrdered_data()
{
    QTest::addColumn<QList<double>>("xs");
    QTest::addColumn<bool>("ordered");
    QTest::newRow("one point") << QList<double>{5} << true;
    QTest::newRow("rising with a flat step") << QList<double>{1, 2, 2, 3} << true;
    QTest::newRow("falling") << QList<double>{3, 2, 2, 1} << true;
    QTest::newRow("up then down") << QList<double>{1, 3, 2} << false;
    QTest::newRow("flat then down then up") << QList<double>{2, 2, 1, 3} << false;
}

void TstChartBuilders::isXOrdered()
{
    QFETCH(QList<double>, xs);
    QFETCH(bool, ordered);
    QLineSeries series;
    // Y is the same for all points, since the answer may depend on X alone.
    for (double x : xs)
        series.append(x, 0);
    QCOMPARE(ChartView::isXOrdered(&series), ordered);
}

void TstChartBuilders::commaLocaleReadsItsOwnNumbers()
{
    // In a comma locale "1,5" is one and a half and "1.5" is fifteen (a group separator).
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Read by the German rules, "1,5" is 1.5 and "2,25" is 2.25, while "x" is refused in any
    // locale.
    Fixture f(table({"X", "Y"}, {{"1", "1,5"}, {"2", "2,25"}, {"3", "x"}}));
    f.choose(ChartType::Line, "X", {"Y"});
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(describeSeries(f.firstChart()), QStringList{"QLineSeries 'Y': 1,1.5 2,2.25"});
    QCOMPARE(f.chart->infoMessages(), QStringList{"X axis interpreted as Numeric"});
    QCOMPARE(f.chart->warnings(), QStringList{"'x' is not a valid number in column 'Y' at row 3"});
    // A QChart carries a locale of its own, which has to be the one the cells were read with.
    QCOMPARE(f.firstChart()->locale(), QLocale(QLocale::German, QLocale::Germany));
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc output has to be
// included after it.
MIROVANE_TEST_MAIN(TstChartBuilders)
#include "tst_chartbuilders.moc"
