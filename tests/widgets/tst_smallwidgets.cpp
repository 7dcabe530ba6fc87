/*
 * Checks small widgets and item delegates: eliding labels, bars, sorted items, table lines, colour
 * choosers and the chart path field. Painted results are compared as images, the rest through real
 * mouse, key and wheel events. Steps that open a modal window block until it closes, so
 * onNextModal() has to queue the answer first. The remembered output folder and the application
 * context are shared by the whole program. That is why the browsing test comes first and its
 * context unregisters itself at the end of each row.
 */
#include "testmain.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "data/FileLocations.h"
#include "panels/editors/OperatorComboBoxDelegate.h"
#include "settings/AppContext.h"
#include "settings/Settings.h"
#include "transform/FilterOperator.h"
#include "widgets/BarDelegate.h"
#include "widgets/BrowseImageFileWidget.h"
#include "widgets/ColorButton.h"
#include "widgets/ColorComboBox.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/LabelWithEllipsis.h"
#include "widgets/SmartSortListWidgetitem.h"
#include "widgets/TableWidgetWithBorders.h"

namespace {

// Runs action on the modal window that the next step opens, once it is up.
void onNextModal(const std::function<void(QWidget *)> &action)
{
    // The timer fires in the event loop that the modal window runs. The action is copied into it,
    // so a lambda passed as a temporary is still there by then.
    QTimer::singleShot(0, [action] {
        QWidget *modal = QApplication::activeModalWidget();
        // Polls until a window is up, in case the timer fires before it.
        QTRY_VERIFY(modal = QApplication::activeModalWidget());
        action(modal);
    });
}

void clickBoxButton(QWidget *modal, QMessageBox::StandardButton which)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    box->button(which)->click();
}

// Whether the widget took a wheel turn: an ignored turn is what the application passes on to the
// widget's parents, the scroll area among them.
bool wheelTaken(QWidget *widget, int delta)
{
    // The same point is given in local and in global coordinates, as Qt does for a real wheel
    // turn.
    const QPoint at = widget->rect().center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace

class TstSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order of their declaration, so this place decides that the
    // test runs first.
    void emptyChartFieldBrowsesFromAKnownFolder_data();
    void emptyChartFieldBrowsesFromAKnownFolder();
    void labelElidesWithToolTip();
    void wheelScrollsThePanelUntilTheComboHasFocus();
    void operatorListIsWideEnoughForEveryName();
    void operatorEntriesShowFullNames();
    void barFillsItsFraction_data();
    void barFillsItsFraction();
    void smartSort_data();
    void smartSort();
    void borderRowsGetALine();
    void colorButtonCancelReportsTheOldColour();
    void colorButtonStyle();
    void colorCombo();
    void imagePathToolTip();
    void typedExistingImagePathAsksFirst_data();
    void typedExistingImagePathAsksFirst();
    void browsingToTheStoredPathSaysNothing();
};

void TstSmallWidgets::labelElidesWithToolTip()
{
    const QString text = QStringLiteral("A rather long label text that will not fit");
    LabelWithEllipsis label(text);
    // Much too narrow for the text, so the label ends in an ellipsis and the tooltip holds the
    // whole text.
    label.resize(60, 20);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QVERIFY(label.text().endsWith(QChar(0x2026)));
    QCOMPARE(label.toolTip(), text);
    // Measured with the label's own font plus 20 pixels to spare. The text fits again, and the
    // tooltip goes away because nothing is hidden.
    label.resize(QFontMetrics(label.font()).horizontalAdvance(text) + 20, 20);
    QCOMPARE(label.text(), text);
    QVERIFY(label.toolTip().isEmpty());
    QCOMPARE(LabelWithEllipsis(QStringLiteral("<b>x</b>")).textFormat(), Qt::PlainText);
}

void TstSmallWidgets::wheelScrollsThePanelUntilTheComboHasFocus()
{
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    auto *combo = new QComboBox;
    combo->addItems({"a", "b", "c", "d"});
    installWheelFilter(combo);
    auto *other = new QLineEdit;
    layout->addWidget(combo);
    layout->addWidget(other);
    panel.show();
    // A widget gets keyboard focus only in an active window, and the rest of the test depends on
    // focus.
    QApplication::setActiveWindow(&panel);
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    // Takes the focus off the combo box, so the first wheel turn meets it without focus.
    other->setFocus();

    // A turn of -120 would select the next entry. Here it is refused and the index stays at 0.
    QVERIFY(!wheelTaken(combo, -120));
    QCOMPARE(combo->currentIndex(), 0);

    combo->setFocus();
    // Gaining focus switches the policy, which shows that the filter has seen the focus event.
    QCOMPARE(combo->focusPolicy(), Qt::WheelFocus);
    QVERIFY(wheelTaken(combo, -120));
    QCOMPARE(combo->currentIndex(), 1);

    // Tabbing away hands the wheel back to the panel.
    QTest::keyClick(combo, Qt::Key_Tab);
    QVERIFY(other->hasFocus());
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
    QVERIFY(!wheelTaken(combo, -120));
    QCOMPARE(combo->currentIndex(), 1);
}

void TstSmallWidgets::operatorListIsWideEnoughForEveryName()
{
    QComboBox combo;
    for (int code = 0; code < filterOperatorCount; ++code)
        combo.addItem(filterOperatorName(code, true));
    installOperatorDelegate(&combo);
    QVERIFY(dynamic_cast<OperatorComboBoxDelegate *>(combo.itemDelegate()));
    // As a child of the combo box the delegate is destroyed together with it.
    QCOMPARE(combo.itemDelegate()->parent(), &combo);
    const QFontMetrics metrics(combo.font());
    // The list is as wide as this operator name with "xx" as padding, plus one pixel, measured in
    // the font of the combo box.
    QCOMPARE(combo.view()->minimumWidth(),
             metrics.horizontalAdvance(QStringLiteral("!rx Doesn't match regex") + QStringLiteral("xx")) + 1);
}

void TstSmallWidgets::operatorEntriesShowFullNames()
{
    // The entry's own text is a short symbol; the list shows the operator's full name, so it paints
    // what a plain delegate paints for the full name.
    QStandardItemModel shortModel(1, 1);
    shortModel.setData(shortModel.index(0, 0), QStringLiteral("x"));
    QStandardItemModel fullModel(1, 1);
    // Row 0 goes with operator code 0, so the name of that operator must replace the "x" of the
    // other model.
    fullModel.setData(fullModel.index(0, 0), filterOperatorName(0, false));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 220, 20);
    option.font = QApplication::font();
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    // Both delegates paint with the same options on equal white images, so a difference can only
    // come from the text they draw.
    const auto render = [&](const QStyledItemDelegate &delegate, const QModelIndex &index) {
        QImage image(220, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        return image;
    };
    OperatorComboBoxDelegate operatorDelegate;
    QStyledItemDelegate plain;
    QCOMPARE(render(operatorDelegate, shortModel.index(0, 0)), render(plain, fullModel.index(0, 0)));
    // Shows that the comparison above means something: with a plain delegate the two texts do look
    // different.
    QVERIFY(render(plain, shortModel.index(0, 0)) != render(plain, fullModel.index(0, 0)));
}

void TstSmallWidgets::barFillsItsFraction_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("filledColumns");
    QTest::newRow("none") << 0.0 << 0;
    QTest::newRow("half") << 0.5 << 50;
    // A cell 100 pixels wide gives 25.7, and the part after the point is cut off, not rounded.
    QTest::newRow("truncated") << 0.257 << 25;
    QTest::newRow("whole") << 1.0 << 100;
    // Would be 200 pixels wide and run out of the cell, so it stops at 100.
    QTest::newRow("clipped to the cell") << 2.0 << 100;
}

void TstSmallWidgets::barFillsItsFraction()
{
    QFETCH(double, fraction);
    QFETCH(int, filledColumns);
    QStandardItemModel model(1, 1);
    // The delegate reads the fraction from this role, not from the displayed text.
    model.setData(model.index(0, 0), fraction, Qt::UserRole + 1);
    BarDelegate delegate;
    QStyleOptionViewItem option;
    // The cell starts at 10 and the image is 140 wide. That leaves white margins of 10 and 30
    // pixels, where a bar painted outside the cell would be counted too.
    option.rect = QRect(10, 0, 100, 20);
    option.state = QStyle::State_Enabled;
    QImage image(140, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    int filled = 0;
    // One line at half height is enough, since only the width of the bar is of interest.
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, 10) != QColor(Qt::white))
            ++filled;
    }
    QCOMPARE(filled, filledColumns);
    if (filledColumns > 0)
        QCOMPARE(image.pixelColor(10, 10).blue() > image.pixelColor(10, 10).red(), true);

    // The fraction is still in the model, so only this switch keeps the cell white.
    delegate.setShowBars(false);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::white));
}

void TstSmallWidgets::smartSort_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("numbers by value") << QStringList{"10", "9", "100"} << QStringList{"9", "10", "100"};
    QTest::newRow("dates by date") << QStringList{"2021-03-01", "2020-12-31", "2021-01-15"}
                                   << QStringList{"2020-12-31", "2021-01-15", "2021-03-01"};
    // An upper-case B has a lower code than a lower-case a, so it comes first. Sorting by locale
    // would give another order.
    QTest::newRow("texts by code unit") << QStringList{"b", "a", "B"} << QStringList{"B", "a", "b"};
    // Numbers are put before texts and still go by value among themselves.
    QTest::newRow("number among texts") << QStringList{"x", "10", "9"} << QStringList{"9", "10", "x"};
}

void TstSmallWidgets::smartSort()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, sorted);
    // The dates of one row are written in this format, which has to be set before the items are
    // compared.
    Settings::current()->setDateFormats(QStringLiteral("yyyy-MM-dd"));
    QListWidget list;
    for (const QString &text : texts)
        new SmartSortListWidgetitem(text, &list);
    list.sortItems();
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result << list.item(i)->text();
    QCOMPARE(result, sorted);
}

void TstSmallWidgets::borderRowsGetALine()
{
    TableWidgetWithBorders table;
    table.setRowCount(6);
    table.setColumnCount(2);
    table.resize(300, 300);
    table.setBorderRows({2, 4});
    // Row 4 is a border row as well, but its line must vanish with it.
    table.setRowHidden(4, true);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QColor dark = table.palette().color(table.palette().currentColorGroup(), QPalette::Dark);
    // Grabs the viewport and not the whole table, so that the header's section positions fit the
    // image directly.
    const QImage image = table.viewport()->grab().toImage();
    const int x = 20;
    const auto lineAt = [&](int row) {
        // The line lies at the top of the row, and the sample is taken one pixel below the row's
        // start.
        const int y = table.verticalHeader()->sectionViewportPosition(row) + 1;
        return image.pixelColor(x, y).rgb() == dark.rgb();
    };
    QVERIFY(lineAt(2));
    QVERIFY(!lineAt(3));
    QVERIFY(!lineAt(5)); // row 4 is hidden, so row 5 sits where its line would be
}

void TstSmallWidgets::colorButtonCancelReportsTheOldColour()
{
    QWidget window;
    auto *button = new ColorButton(&window, QColor(Qt::red));
    QSignalSpy changed(button, &ColorButton::colorChanged);
    onNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        QVERIFY(dialog);
        // Choosing blue before rejecting shows that the choice in the dialog is dropped.
        dialog->setCurrentColor(Qt::blue);
        dialog->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // Cancel is not silent: it sends one signal that carries the old red.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QColor>(), QColor(Qt::red));
    QCOMPARE(button->color(), QColor(Qt::red));

    onNextModal([](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        QVERIFY(dialog);
        dialog->setCurrentColor(QColor(Qt::blue));
        dialog->accept();
    });
    // The space bar opens the dialog just like a click. The total goes from 1 to 2 because the spy
    // was not cleared.
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(button->color(), QColor(Qt::blue));
}

void TstSmallWidgets::colorButtonStyle()
{
    ColorButton button(nullptr, QColor(10, 20, 30));
    // The text colour follows the background: white on this dark one, black on the light one set
    // below.
    QCOMPARE(button.styleSheet(),
             QStringLiteral("ColorButton{background-color: rgb(10, 20, 30); color: rgb(255, 255, 255); }"));
    QSignalSpy changed(&button, &ColorButton::colorChanged);
    button.setColor(QColor(250, 250, 200));
    QCOMPARE(button.styleSheet(),
             QStringLiteral("ColorButton{background-color: rgb(250, 250, 200); color: rgb(0, 0, 0); }"));
    // Setting the colour from code updates the style but sends no signal.
    QCOMPARE(changed.count(), 0);
}

void TstSmallWidgets::colorCombo()
{
    ColorComboBox combo(nullptr, {{QColor(Qt::yellow), QStringLiteral("Yellow")},
                                  {QColor(Qt::green), QStringLiteral("Green")}});
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(1), QStringLiteral("Green"));
    // The icon is a colour patch with a black edge: the corner is black, the middle has the colour
    // of the entry.
    QCOMPARE(combo.itemIcon(0).pixmap(16, 16).toImage().pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(combo.itemIcon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::yellow));
    combo.setCurrentColor(Qt::green);
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.currentColor(), QColor(Qt::green));
    // A colour that is not in the list leaves the selection where it was.
    combo.setCurrentColor(Qt::magenta);
    QCOMPARE(combo.currentIndex(), 1);
    QComboBox empty;
    // With no entries there is no current colour, which is reported as an invalid QColor.
    ColorComboBox none(nullptr, {});
    QVERIFY(!none.currentColor().isValid());
}

void TstSmallWidgets::imagePathToolTip()
{
    BrowseImageFileWidget widget(nullptr, QStringLiteral("/tmp/chart.png"));
    const QString toolTip = widget.pathEdit()->toolTip();
    QVERIFY(toolTip.startsWith(QStringLiteral("Choose the file to write the chart to.\n")));
    QVERIFY(toolTip.contains(QStringLiteral(" E.g. 'chart_for_{<alias>.fname}.png', where <alias> is an input file "
                                            "alias.")));
    QVERIFY(toolTip.contains(QStringLiteral(" E.g. 'chart_{datetime}.pdf'.")));
    // The field and the button share one text, so both explain the variables allowed in a file
    // name.
    QCOMPARE(widget.browseButton()->toolTip(), toolTip);
    QCOMPARE(widget.path(), QStringLiteral("/tmp/chart.png"));
}

void TstSmallWidgets::typedExistingImagePathAsksFirst_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("taken");
    // NoButton means that no answer is prepared, since no box is expected.
    QTest::newRow("new file, no question") << false << int(QMessageBox::NoButton) << true;
    QTest::newRow("existing file, OK") << true << int(QMessageBox::Ok) << true;
    QTest::newRow("existing file, Cancel") << true << int(QMessageBox::Cancel) << false;
}

void TstSmallWidgets::typedExistingImagePathAsksFirst()
{
    QFETCH(bool, existing);
    QFETCH(int, answer);
    QFETCH(bool, taken);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.png"));
    if (existing) {
        // An empty file is enough, as only its existence matters. It is closed at the end of this
        // block.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *widget = new BrowseImageFileWidget(&window, QStringLiteral("/elsewhere/old.png"));
    layout->addWidget(widget);
    layout->addWidget(new QLineEdit(&window));
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy changed(widget, &BrowseImageFileWidget::pathChanged);

    QString question;
    if (answer != QMessageBox::NoButton) {
        onNextModal([&question, answer](QWidget *modal) {
            // The text is read first, because the click closes the box.
            question = qobject_cast<QMessageBox *>(modal)->text();
            clickBoxButton(modal, QMessageBox::StandardButton(answer));
        });
    }
    widget->pathEdit()->setFocus();
    widget->pathEdit()->selectAll();
    QTest::keyClicks(widget->pathEdit(), path);
    QTest::keyClick(widget->pathEdit(), Qt::Key_Return);

    // The string is filled only when a box is answered, so it tells whether the question was
    // asked.
    QCOMPARE(question.isEmpty(), !existing);
    if (existing)
        QCOMPARE(question, QStringLiteral("out.png already exists.\nDo you want to replace it?"));
    QCOMPARE(changed.count(), taken ? 1 : 0);
    // After Cancel the field goes back to the path it had before typing.
    QCOMPARE(widget->path(), taken ? path : QStringLiteral("/elsewhere/old.png"));
}

void TstSmallWidgets::browsingToTheStoredPathSaysNothing()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.png"));
    BrowseImageFileWidget widget(nullptr, path);
    QSignalSpy changed(&widget, &BrowseImageFileWidget::pathChanged);
    const auto choose = [](const QString &chosen) {
        onNextModal([chosen](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            dialog->selectFile(chosen);
            // QFileDialog::accept() is protected, so it is called by name through the meta object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    // Neither file exists on disk, so choosing one raises no question about replacing it.
    choose(path);
    widget.onBrowseClicked();
    // Choosing the path that is already stored changes nothing and sends no signal.
    QCOMPARE(changed.count(), 0);

    const QString other = folder.filePath(QStringLiteral("other.png"));
    choose(other);
    widget.onBrowseClicked();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(widget.path(), other);
}

namespace {

// Makes itself the current context when built and clears it when destroyed. Only one should exist
// at a time, because the first to go would clear the context for the other.
class DocumentContext : public AppContext
{
public:
    explicit DocumentContext(const QString &path) : m_path(path) { AppContext::setCurrent(this); }
    ~DocumentContext() override { AppContext::setCurrent(nullptr); }
    QString documentPath() const override { return m_path; }

private:
    QString m_path;
};

} // namespace

void TstSmallWidgets::emptyChartFieldBrowsesFromAKnownFolder_data()
{
    QTest::addColumn<bool>("outputWritten");
    QTest::addColumn<bool>("documentSaved");
    QTest::addColumn<QString>("expected");
    // The program remembers an output folder until it ends and has no way to forget it, so the rows
    // without one come first, in the first test of this program.
    QTest::newRow("home for an unsaved document") << false << false << "home";
    QTest::newRow("the document's folder") << false << true << "document";
    // Both folders are known in this row, and the one of the last output wins over the document's.
    QTest::newRow("the last output's folder") << true << true << "output";
}

void TstSmallWidgets::emptyChartFieldBrowsesFromAKnownFolder()
{
    QFETCH(bool, outputWritten);
    QFETCH(bool, documentSaved);
    QFETCH(QString, expected);
    // setLastOutputDir() is given the path of a file in this folder, while the dialog is expected
    // to open in the folder itself.
    QTemporaryDir output;
    QTemporaryDir document;
    if (!outputWritten)
        QVERIFY(lastOutputDir().isEmpty());
    else
        setLastOutputDir(output.filePath(QStringLiteral("out.csv")));
    // Has to stay alive while the dialog opens, so that the document path can be asked for. An
    // empty path stands for an unsaved document.
    DocumentContext context(documentSaved ? document.filePath(QStringLiteral("doc.transform")) : QString());
    BrowseImageFileWidget widget(nullptr, QString());
    QString opened;
    onNextModal([&opened](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        // Read before the dialog is rejected, while it still shows the folder it opened in.
        opened = dialog->directory().absolutePath();
        QMetaObject::invokeMethod(dialog, "reject");
    });
    widget.onBrowseClicked();
    const QString folder = expected == QLatin1String("output")     ? output.path()
                           : expected == QLatin1String("document") ? document.path()
                                                                   : QDir::homePath();
    QCOMPARE(opened, QDir(folder).absolutePath());
    // Rejecting the dialog leaves the empty field empty.
    QVERIFY(widget.path().isEmpty());
}

MIROVANE_TEST_MAIN(TstSmallWidgets)
#include "tst_smallwidgets.moc"
