#include "app/Application.h"
#include "app/DocumentCommands.h"
#include "app/MainWindow.h"
#include "app/StatusBar.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "document/AutoRecovery.h"
#include "document/DocumentSession.h"
#include "explore/ColFrequenciesDialog.h"
#include "explore/DrilldownDialog.h"
#include "explore/RowValuesDialog.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "panels/DataPreviewDialog.h"
#include "panels/DataTableView.h"
#include "panels/ItemWidget.h"
#include "panels/TransformItemWidget.h"
#include "settings/Settings.h"
#include "settings/UiOptions.h"
#include "transform/ExploredOptions.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "widgets/MultipleColumnsWidget.h"
#include "widgets/TextEditDlg.h"
#include "widgets/ValuesTableWidget.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QSpinBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "testmain.h"

#include <functional>

namespace {

QString examplePath(const QString &name)
{
    return QStringLiteral(MIROVANE_FIXTURES "/../../examples/") + name;
}

// Handles the modal windows that open while it lives, in order: the first new one goes to the first
// step, and so on. A window without a step, or one seen before that is active again (the window
// under a nested one that just closed), is closed. Steps must not block: a gesture that opens a
// nested window is queued with QTimer::singleShot.
class Modals : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    explicit Modals(QList<Step> steps = {}) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &Modals::poll);
        m_timer.start(10);
    }

    static void close(QWidget *window)
    {
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
        else
            window->close();
    }

    QStringList titles; // the titles of the windows that opened, in order

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_current)
            return;
        m_current = modal;
        if (m_seen.contains(modal) || m_steps.isEmpty()) {
            if (!m_seen.contains(modal))
                titles.append(modal->windowTitle());
            m_seen.insert(modal);
            QTimer::singleShot(0, modal, [modal] { close(modal); });
            return;
        }
        m_seen.insert(modal);
        titles.append(modal->windowTitle());
        const Step step = m_steps.takeFirst();
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, this, [step, target] {
            if (target)
                step(target);
        });
    }

    QTimer m_timer;
    QList<Step> m_steps;
    QSet<QWidget *> m_seen;
    QPointer<QWidget> m_current;
};

// Picks the entry with this text (accelerator marks left out) from the next context menu.
void chooseFromNextMenu(const QString &text)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction *action : menu->actions()) {
            if (action->text().remove(QLatin1Char('&')) == text) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    timer->start(10);
}

// The middle of a header section, in the header's viewport.
QPoint sectionMiddle(const QHeaderView *header, int section)
{
    const int middle = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    return header->orientation() == Qt::Horizontal ? QPoint(middle, header->height() / 2)
                                                   : QPoint(header->width() / 2, middle);
}

void rightClickHeader(QHeaderView *header, int section)
{
    const QPoint at = sectionMiddle(header, section);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &event);
}

void doubleClickHeader(QHeaderView *header, int section)
{
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, sectionMiddle(header, section));
}

void doubleClickCell(QAbstractItemView *view, const QModelIndex &index)
{
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

// Every window a person opens from a result table, the File menu or a transform's explore button,
// through the program's own main window and application: the gesture, then the window that opens
// (known by its title), closed again. A window the program forgot to connect never opens, and the
// step that waits for it fails.
class TstE2eOpeners : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_document;

    // The examples' sales and reps tables; a lookup of the two, a count of the sales by region
    // with drill-down allowed, and a dedupe of the sales by region.
    QString writeDocument(const QString &name, const QString &locale = QString())
    {
        const QString path = m_dir.filePath(name);
        writeFile(path,
                  QStringLiteral(
                      "<!DOCTYPE Mirovane>\n<root>\n <meta>\n  <version value=\"83\"/>\n  <auto_run_on value=\"1\"/>\n%1"
                      " </meta>\n <inputs>\n"
                      "  <input id=\"1\" medium=\"0\" header=\"1\" path=\"%2\" file_type=\"0\" alias=\"sales\" "
                      "delimiter=\"1\" encoding=\"UTF-8\" pos_v12=\"100^100\"/>\n"
                      "  <input id=\"2\" medium=\"0\" header=\"1\" path=\"%3\" file_type=\"0\" alias=\"reps\" "
                      "delimiter=\"1\" encoding=\"UTF-8\" pos_v12=\"100^300\"/>\n </inputs>\n <transforms>\n"
                      "  <transform id=\"3\" name=\"Lookup\" pos_v12=\"350^200\"/>\n"
                      "  <transform id=\"4\" name=\"Count\" pos_v12=\"350^050\">\n   <parameters>\n"
                      "    <parameter name=\"Column\" value=\"3\"/>\n    <parameter name=\"Drilldown\" value=\"1\"/>\n"
                      "   </parameters>\n  </transform>\n"
                      "  <transform id=\"5\" name=\"Dedupe\" pos_v12=\"350^350\">\n   <parameters>\n"
                      "    <parameter name=\"Columns\" value=\"3\"/>\n   </parameters>\n  </transform>\n"
                      " </transforms>\n <outputs/>\n <charts/>\n <notes/>\n <connections>\n"
                      "  <connection start_id=\"1\" end_id=\"3\"/>\n  <connection start_id=\"2\" end_id=\"3\"/>\n"
                      "  <connection start_id=\"1\" end_id=\"4\"/>\n  <connection start_id=\"1\" end_id=\"5\"/>\n"
                      " </connections>\n</root>\n")
                      .arg(locale.isEmpty() ? QString() : QStringLiteral("  <locale value=\"%1\"/>\n").arg(locale),
                           examplePath(QStringLiteral("sales.csv")), examplePath(QStringLiteral("reps.csv")))
                      .toUtf8());
        return path;
    }

    static Node *nodeWithId(MainWindow &window, int id)
    {
        for (Node *node : window.scene()->nodes()) {
            if (node->id() == id)
                return node;
        }
        return nullptr;
    }

    // Shows the window as a person sees it and opens the document in it; true once every item ran.
    static bool showWithDocument(MainWindow &window, const QString &path)
    {
        window.resize(1400, 900);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) || !window.documents()->openDocument(path))
            return false;
        return QTest::qWaitFor([&window] { return ready(window); });
    }

    // Clicks the item on the canvas, as a person selects it; its panel opens on the right.
    static ItemWidget *selectByClick(MainWindow &window, Node *node)
    {
        GraphPane *pane = window.graphPane();
        pane->ensureVisible(node);
        const QPoint at = pane->mapFromScene(node->sceneBoundingRect().center());
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (!node->isSelected())
            return nullptr;
        return qobject_cast<ItemWidget *>(window.itemPane()->panelWidget());
    }

    // Every item has run (the lookup without keys ends in an error).
    static bool ready(MainWindow &window)
    {
        for (Node *node : window.scene()->nodes()) {
            if (!node->isProcessed())
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("openers.ini"))));
        // One-time tips would float over the window in the middle of the gestures.
        for (const char *tip : {"tip_auto_output", "tip_edit_transform", "tip_help_transform", "tip_data_transform",
                                "tip_drilldown", "tip_explore_keys"})
            Settings::current()->setFlag(QLatin1String(tip));
        // A program window greets a first start, offers the recent documents at every start after
        // one, asks about auto run and looks for updates; none of that is under test here.
        Settings::current()->setValue(QStringLiteral("show_getting_started"), false);
        Settings::current()->setOpenPreviousAtStart(StartupAction::Nothing);
        Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
        Settings::current()->setValue(QStringLiteral("auto_update_interval"), 3);
        Settings::current()->setLocale(QLocale(QStringLiteral("en_US")));
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        m_document = writeDocument(QStringLiteral("openers.transform"));
    }

    // A window left with changes keeps its recovery copy, which the next window would offer.
    void cleanup()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QFile::remove(autoRecoveryPath());
    }

    void tableGesturesOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("title");
        QTest::newRow("double-click on a row header") << "row header" << "Row Values";
        QTest::newRow("double-click on a column header") << "column header" << "Column Values";
        QTest::newRow("row values tool") << "row tool" << "Row Values";
        QTest::newRow("column values tool") << "column tool" << "Column Values";
        QTest::newRow("row header menu") << "row menu" << "Row Values";
        QTest::newRow("column header menu") << "column menu" << "Column Values";
    }

    // An input's table: each gesture opens its window on the input's rows.
    void tableGesturesOpenTheirWindows()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, title);
        MainWindow window;
        QVERIFY(showWithDocument(window, m_document));
        ItemWidget *panel = selectByClick(window, nodeWithId(window, 1));
        QVERIFY(panel);
        DataTableView *view = panel->dataTableView();
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(view->model()->rowCount(), 366);

        Modals modals;
        if (gesture == QLatin1String("row header"))
            doubleClickHeader(view->verticalHeader(), 2);
        else if (gesture == QLatin1String("column header"))
            doubleClickHeader(view->horizontalHeader(), 2);
        else if (gesture == QLatin1String("row tool"))
            QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("rowValuesButton")), Qt::LeftButton);
        else if (gesture == QLatin1String("column tool"))
            QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("columnValuesButton")), Qt::LeftButton);
        else if (gesture == QLatin1String("row menu")) {
            chooseFromNextMenu(QStringLiteral("Show Row Data"));
            rightClickHeader(view->verticalHeader(), 2);
        } else {
            chooseFromNextMenu(QStringLiteral("Show Column Values"));
            rightClickHeader(view->horizontalHeader(), 2);
        }
        QTRY_COMPARE(modals.titles, QStringList{title});
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // Column values, then a double-click on the most frequent region: the rows behind it.
    void columnValuesDrillDownToTheRows()
    {
        MainWindow window;
        QVERIFY(showWithDocument(window, m_document));
        ItemWidget *panel = selectByClick(window, nodeWithId(window, 1));
        QVERIFY(panel);
        int drilledRows = -1;
        Modals modals({[](QWidget *opened) {
                           auto *values = qobject_cast<ColFrequenciesDialog *>(opened);
                           QVERIFY(values);
                           QCOMPARE(values->shownColumn(), 2);
                           QTimer::singleShot(0, values, [values] {
                               ValuesTableWidget *table = values->frequencyTable();
                               doubleClickCell(table, table->model()->index(0, 0));
                           });
                       },
                       [&drilledRows](QWidget *opened) {
                           auto *drilldown = qobject_cast<DrilldownDialog *>(opened);
                           QVERIFY(drilldown);
                           drilledRows = drilldown->table().rowCount();
                           Modals::close(drilldown);
                       }});
        doubleClickHeader(panel->dataTableView()->horizontalHeader(), 2);
        QTRY_COMPARE(modals.titles, (QStringList{"Column Values", "Drilldown"}));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(drilledRows > 0);
    }

    // The data preview (the pointer over an item, then "#") has the same table: a double-click on a row
    // header there opens the row's values over it.
    void dataPreviewOpensTheRowWindow()
    {
        MainWindow window;
        QVERIFY(showWithDocument(window, m_document));
        Node *input = nodeWithId(window, 1);
        GraphPane *pane = window.graphPane();
        pane->ensureVisible(input);
        QCursor::setPos(pane->viewport()->mapToGlobal(pane->mapFromScene(input->sceneBoundingRect().center())));
        QString rowShown;
        Modals modals({[](QWidget *opened) {
                           auto *preview = qobject_cast<DataPreviewDialog *>(opened);
                           QVERIFY(preview);
                           QTimer::singleShot(0, preview, [preview] {
                               doubleClickHeader(preview->tableView()->verticalHeader(), 4);
                           });
                       },
                       [&rowShown](QWidget *opened) {
                           auto *values = qobject_cast<RowValuesDialog *>(opened);
                           QVERIFY(values);
                           rowShown = values->rowSpinBox()->text();
                           Modals::close(values);
                       }});
        QTest::keyClick(&window, '#');
        QTRY_COMPARE(modals.titles.size(), 2);
        QCOMPARE(modals.titles.first(), QStringLiteral("sales.csv (8 cols x 366 rows) - Data Preview"));
        QCOMPARE(modals.titles.last(), QStringLiteral("Row Values"));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(rowShown, QStringLiteral("5"));
    }

    // A count of the sales by region, drill-down allowed: a double-click on a count shows its rows.
    void countResultDrillsDown()
    {
        MainWindow window;
        QVERIFY(showWithDocument(window, m_document));
        Node *count = nodeWithId(window, 4);
        ItemWidget *panel = selectByClick(window, count);
        QVERIFY(panel);
        DataTableView *view = panel->dataTableView();
        QTRY_VERIFY(view->isVisible());
        QVERIFY(view->model()->rowCount() > 0);
        const QModelIndex first = view->model()->index(0, 1);
        const int counted = first.data().toInt();
        QVERIFY(counted > 0);
        int shown = -1;
        Modals modals({[&shown](QWidget *opened) {
            auto *drilldown = qobject_cast<DrilldownDialog *>(opened);
            QVERIFY(drilldown);
            shown = drilldown->table().rowCount();
            Modals::close(drilldown);
        }});
        doubleClickCell(view, first);
        QTRY_COMPARE(modals.titles, QStringList{"Drilldown"});
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(shown, counted);
    }

    void openingTellsOfTheDocumentsLocale_data()
    {
        QTest::addColumn<bool>("warn");
        QTest::newRow("notice on") << true;
        QTest::newRow("notice turned off") << false;
    }

    // File > Open on a document saved in de_DE: the box says so, and the status bar shows it.
    void openingTellsOfTheDocumentsLocale()
    {
        QFETCH(bool, warn);
        Settings::current()->setWarnOnLocaleChange(warn);
        const QString german = writeDocument(QStringLiteral("german.transform"), QStringLiteral("de_DE"));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString notice;
        QList<Modals::Step> steps{[german](QWidget *opened) {
            auto *dialog = qobject_cast<QFileDialog *>(opened);
            QVERIFY(dialog);
            // Typed into the name field, as a person does; the dialog's folder model loads later.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(german);
            static_cast<QDialog *>(dialog)->accept();
        }};
        if (warn) {
            steps.append([&notice](QWidget *opened) {
                auto *box = qobject_cast<QMessageBox *>(opened);
                QVERIFY(box);
                notice = box->text();
                box->button(QMessageBox::Ok)->click();
            });
        }
        Modals modals(steps);
        window.findChild<QAction *>(QStringLiteral("m_fileOpenAction"))->trigger();
        Settings::current()->setWarnOnLocaleChange(true);
        QTRY_COMPARE(modals.titles.size(), warn ? 2 : 1);
        QCOMPARE(modals.titles.first(), QStringLiteral("Open"));
        if (warn) {
            QCOMPARE(modals.titles.last(), QStringLiteral("Mirovane"));
            QCOMPARE(notice, QStringLiteral("The locale has changed to German/Germany.\n"
                                            "You can turn off this warning in 'Preferences'."));
        }
        QCOMPARE(window.session()->path(), german);
        QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
        QCOMPARE(window.statusBarWidget()->localeLabel()->text(), QStringLiteral("German/Germany"));
    }

    // File > Notes: written, kept on OK, saved with the document and read back when it is opened again.
    void notesAreEditedSavedAndReopened()
    {
        const QString path = writeDocument(QStringLiteral("notes.transform"));
        const QString text = QStringLiteral("Regions checked against the reps list.");
        {
            MainWindow window;
            QVERIFY(showWithDocument(window, path));
            window.setWindowModified(false);
            Modals modals({[text](QWidget *opened) {
                auto *dialog = qobject_cast<TextEditDlg *>(opened);
                QVERIFY(dialog);
                QVERIFY(!dialog->textEdit()->isReadOnly());
                dialog->textEdit()->setFocus();
                QTest::keyClicks(dialog->textEdit(), text);
                dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
            }});
            window.findChild<QAction *>(QStringLiteral("m_fileNotesAction"))->trigger();
            QTRY_COMPARE(modals.titles, QStringList{"Notes"});
            QCOMPARE(window.session()->notes(), text);
            QVERIFY(window.isWindowModified());
            window.findChild<QAction *>(QStringLiteral("m_fileSaveAction"))->trigger();
            QVERIFY(!window.isWindowModified());
        }
        MainWindow window;
        QVERIFY(showWithDocument(window, path));
        QString shown;
        Modals modals({[&shown](QWidget *opened) {
            auto *dialog = qobject_cast<TextEditDlg *>(opened);
            QVERIFY(dialog);
            shown = dialog->text();
            Modals::close(dialog);
        }});
        window.findChild<QAction *>(QStringLiteral("m_fileNotesAction"))->trigger();
        QTRY_COMPARE(modals.titles, QStringList{"Notes"});
        QCOMPARE(shown, text);
        QVERIFY(!window.isWindowModified());
    }

    // Explore Keys on a lookup with no keys chosen: the dialog starts on none, and the keys chosen
    // there are the ones the lookup then uses.
    void exploreKeysWritesBackTheChosenKeys()
    {
        MainWindow window;
        QVERIFY(showWithDocument(window, m_document));
        auto *lookup = qobject_cast<TransformNode *>(nodeWithId(window, 3));
        QVERIFY(lookup);
        auto *panel = qobject_cast<TransformItemWidget *>(selectByClick(window, lookup));
        QVERIFY(panel);
        QVERIFY(panel->exploreKeysButton());
        QTRY_VERIFY(panel->exploreKeysButton()->isEnabled());
        QStringList started;
        Modals modals({[&started](QWidget *opened) {
            auto *top = opened->findChild<QComboBox *>(QStringLiteral("m_topColComboBox"));
            auto *bottom = opened->findChild<QComboBox *>(QStringLiteral("m_bottomColComboBox"));
            QVERIFY(top && bottom);
            started = QStringList{top->currentText(), bottom->currentText()};
            top->setCurrentIndex(top->findText(QStringLiteral("Rep")));
            bottom->setCurrentIndex(bottom->findText(QStringLiteral("Rep")));
            qobject_cast<QDialog *>(opened)->accept();
        }});
        QTest::mouseClick(panel->exploreKeysButton(), Qt::LeftButton);
        QTRY_COMPARE(modals.titles, QStringList{"Explore Keys"});
        QCOMPARE(started, (QStringList{"<None selected>", "<None selected>"}));
        Transform *transform = lookup->transform();
        const auto *keys = dynamic_cast<const ExploreKeysOptions *>(transform);
        QVERIFY(keys);
        QCOMPARE(transform->parameter(keys->topKeyParameterName())->columnNumber(), 4);
        QCOMPARE(transform->parameter(keys->bottomKeyParameterName())->columnNumber(), 1);
    }

    // Explore Duplicates on a dedupe by region: the dialog starts on Region, and a column added
    // there is added to the dedupe.
    void exploreDuplicatesWritesBackTheChosenColumns()
    {
        MainWindow window;
        QVERIFY(showWithDocument(window, m_document));
        auto *dedupe = qobject_cast<TransformNode *>(nodeWithId(window, 5));
        QVERIFY(dedupe);
        auto *panel = qobject_cast<TransformItemWidget *>(selectByClick(window, dedupe));
        QVERIFY(panel);
        QVERIFY(panel->exploreDuplicatesButton());
        QList<int> started;
        Modals modals({[&started](QWidget *opened) {
            auto *columns = opened->findChild<MultipleColumnsWidget *>(QStringLiteral("m_columnsListWidget"));
            QVERIFY(columns);
            started = columns->checkedColumns();
            columns->setCheckedColumns({2, 3});
            qobject_cast<QDialog *>(opened)->accept();
        }});
        QTest::mouseClick(panel->exploreDuplicatesButton(), Qt::LeftButton);
        QTRY_COMPARE(modals.titles, QStringList{"Explore Duplicates"});
        QCOMPARE(started, QList<int>{2});
        Transform *transform = dedupe->transform();
        const auto *rules = dynamic_cast<const ExploreDuplicatesOptions *>(transform);
        QVERIFY(rules);
        QCOMPARE(transform->parameter(rules->duplicateColumnsParameterName())->columnNumbers(true),
                 (QList<int>{3, 4}));
    }
};

MIROVANE_PROGRAM_TEST_MAIN(TstE2eOpeners)
#include "tst_e2eopeners.moc"
