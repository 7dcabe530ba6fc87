/*
 * Checks the widget that shows how many items have each of five statuses, as a row of icon buttons
 * with number labels. The counts go in through setCounts in a fixed order (ok, needs update,
 * warnings, errors, empty), and the same index from 0 to 4 picks the button, the label and the
 * icon that a click reports.
 */
#include "canvas/NodeStatusWidget.h"

#include "testmain.h"

#include <QLabel>
#include <QPushButton>

class TstNodeStatusWidget : public QObject
{
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
    void iconsSelectTheirStatus();
};

void TstNodeStatusWidget::counts_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("parts");
    // An empty text stands for the case where all counts are zero and the widget stays hidden.
    QTest::newRow("nothing") << QList<int>{0, 0, 0, 0, 0} << QString();
    QTest::newRow("ok and one to update") << QList<int>{3, 1, 0, 0, 0} << "3 ok, 1 needs update";
    QTest::newRow("two to update") << QList<int>{3, 2, 0, 0, 0} << "3 ok, 2 need update";
    QTest::newRow("one warning, one error") << QList<int>{0, 0, 1, 1, 0} << "1 warning, 1 error";
    QTest::newRow("plurals and empty") << QList<int>{0, 0, 2, 2, 4} << "2 warnings, 2 errors, 4 empty";
}

void TstNodeStatusWidget::counts()
{
    QFETCH(QList<int>, counts);
    QFETCH(QString, parts);
    QWidget window;
    auto *widget = new NodeStatusWidget(&window);
    // A child of a hidden window is never visible, so without this the visibility checks below
    // would mean nothing.
    window.show();
    QVERIFY(!widget->isVisible());
    widget->setCounts(counts[0], counts[1], counts[2], counts[3], counts[4]);
    QCOMPARE(widget->counts(), counts);
    QCOMPARE(widget->isVisible(), !parts.isEmpty());
    for (int group = 0; group < 5; ++group) {
        QCOMPARE(widget->groupButton(group)->isVisible(), counts[group] > 0);
        QCOMPARE(widget->groupLabel(group)->isVisible(), counts[group] > 0);
        // The label's text is set for a zero count too, though the label is hidden then.
        QCOMPARE(widget->groupLabel(group)->text(), QString::number(counts[group]));
    }
    if (!parts.isEmpty())
        QCOMPARE(widget->toolTip(), QStringLiteral("Item status: %1.\nClick an icon to select and zoom to items with "
                                                   "that status.")
                                        .arg(parts));
    // A later call replaces everything; clear hides the widget again.
    widget->clear();
    QVERIFY(!widget->isVisible());
    QCOMPARE(widget->counts(), (QList<int>{0, 0, 0, 0, 0}));
}

void TstNodeStatusWidget::iconsSelectTheirStatus()
{
    NodeStatusWidget widget;
    widget.setCounts(1, 1, 1, 1, 1);
    widget.show();
    QList<int> icons;
    connect(&widget, &NodeStatusWidget::selectIconsOfType, this, [&icons](NodeStatusIcon icon) { icons.append(icon); });
    for (int group = 0; group < 5; ++group)
        QTest::mouseClick(widget.groupButton(group), Qt::LeftButton);
    QCOMPARE(icons, (QList<int>{StatusIconUpToDate, StatusIconNeedsUpdate, StatusIconWarnings, StatusIconError,
                                StatusIconEmpty}));
    // With a font height of 20, s is int(18.0) = 18 and the button is 20 by 20: the icon and one
    // pixel on each side.
    const int s = int(widget.fontMetrics().height() * 0.9);
    QCOMPARE(widget.groupButton(0)->size(), QSize(s + 2, s + 2));
    QVERIFY(widget.groupButton(0)->isFlat());
    QVERIFY(widget.groupButton(0)->text().isEmpty());
}

MIROVANE_TEST_MAIN(TstNodeStatusWidget)
#include "tst_nodestatuswidget.moc"
