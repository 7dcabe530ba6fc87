#include "app/GuiPrompter.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "canvas/ItemPane.h"
#include "data/Dataset.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "panels/OutputItemWidget.h"
#include "panels/TransformItemWidget.h"
#include "panels/editors/SortColumnsParameterWidget.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "widgets/BrowseFileWidget.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/HoverButton.h"

#include "TableRows.h"
#include "testmain.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

QString examplePath(const QString &name)
{
    return QStringLiteral(MIROVANE_FIXTURES "/../../examples/") + name;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The example's rows by their last column (the amount), largest first, equal amounts in file order.
QStringList sortedByAmountDescending(const QStringList &lines)
{
    QStringList rows = lines.mid(1);
    std::stable_sort(rows.begin(), rows.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char(','), -1).toDouble() > b.section(QLatin1Char(','), -1).toDouble();
    });
    return QStringList{lines.first()} + rows;
}

// Answers the next file dialog with that path, as a person typing the name and pressing Save does.
void answerFileDialog(const QString &path)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
    });
    timer->start(10);
}

TransformButton *transformButton(MainWindow &window, const QString &name)
{
    const auto *widgets = window.actionPane()->findChild<ActionPaneWidgets *>();
    if (!widgets)
        return nullptr;
    for (TransformButton *button : widgets->transformButtons()) {
        if (button->transform()->displayName() == name)
            return button;
    }
    return nullptr;
}

} // namespace

// The first thing a new user does, through the main window as a person would: a file dropped on the
// canvas, a sort chosen in the left pane and set in its panel, an output written where its panel
// says, then every step undone and redone.
class TstE2eNewUser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    GuiPrompter m_prompter;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("newuser.ini"))));
        Prompter::setCurrent(&m_prompter);
        // One-time tips would float over the window in the middle of the walk.
        for (const char *tip : {"tip_auto_output", "tip_edit_transform", "tip_help_transform", "tip_data_transform"})
            Settings::current()->setFlag(QLatin1String(tip));
        // Auto Run stays on, as a new user has it; its pause after an edit is only shortened.
        Settings::current()->setProcessingDelay(0.2);
    }

    void cleanupTestCase() { Prompter::setCurrent(nullptr); }

    void dropSortWriteUndoRedo()
    {
        const QString sales = examplePath(QStringLiteral("sales.csv"));
        QVERIFY(QFile::exists(sales));
        const QString written = m_dir.filePath(QStringLiteral("sorted sales.csv"));

        MainWindow window;
        window.resize(1400, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isAutoRun());
        GraphScene *scene = window.scene();
        QVERIFY(scene->nodes(true).isEmpty());

        // 1. Drop the file on the empty canvas.
        GraphPane *pane = window.graphPane();
        const QPoint at(200, 150);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(sales)});
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane->viewport(), &drop);
        QCOMPARE(InputNode::inScene(scene).size(), 1);
        InputNode *input = InputNode::inScene(scene).first();
        QTRY_COMPARE(input->status(), NodeStatus::UpToDate);
        QVERIFY(input->isSelected());

        // 2. Sort from the left pane, below the selected input; its panel opens.
        TransformButton *sortButton = transformButton(window, QStringLiteral("Sort"));
        QVERIFY(sortButton);
        QTest::mouseClick(sortButton->mainButton(), Qt::LeftButton);
        const QList<Node *> transforms = scene->nodesOfType(Node::TransformType);
        QCOMPARE(transforms.size(), 1);
        Node *sort = transforms.first();
        QCOMPARE(inputsOf(sort), QList<Node *>{input});
        auto *sortPanel = qobject_cast<TransformItemWidget *>(window.itemPane()->panelWidget());
        QVERIFY(sortPanel);

        // 3. The column and the order, chosen in the panel's table.
        auto *sortEditor = sortPanel->findChild<SortColumnsParameterWidget *>();
        QVERIFY(sortEditor);
        SortColumnsTableWidget *table = sortEditor->table();
        if (table->rowCount() == 0)
            QTest::mouseClick(sortEditor->addButton(), Qt::LeftButton);
        QCOMPARE(table->rowCount(), 1);
        auto *columnCombo = table->cellWidget(0, 0)->findChild<QComboBox *>();
        if (!columnCombo)
            columnCombo = qobject_cast<QComboBox *>(table->cellWidget(0, 0));
        QVERIFY(columnCombo);
        const int amount = columnCombo->findText(QStringLiteral("Amount"));
        QVERIFY(amount >= 0);
        columnCombo->setCurrentIndex(amount);
        auto *orderCombo = qobject_cast<QComboBox *>(table->cellWidget(0, 1));
        QVERIFY(orderCombo);
        orderCombo->setCurrentIndex(1);
        QCOMPARE(orderCombo->currentText(), QStringLiteral("Descending"));
        QTRY_COMPARE(sort->status(), NodeStatus::UpToDate);
        QCOMPARE(cellCopy(sort->dataset(), RowIndex(0), ColumnIndex(7)), QStringLiteral("3225.00"));

        // 4. An output from the left pane: the save dialog proposes a file; the panel then takes the
        //    path the user types.
        answerFileDialog(m_dir.filePath(QStringLiteral("draft.csv")));
        QTest::mouseClick(window.actionPane()->toFileButton()->mainButton(), Qt::LeftButton);
        QCOMPARE(scene->nodesOfType(Node::OutputType).size(), 1);
        auto *output = qobject_cast<OutputNode *>(scene->nodesOfType(Node::OutputType).first());
        QCOMPARE(inputsOf(output), QList<Node *>{sort});
        auto *outputPanel = qobject_cast<OutputItemWidget *>(window.itemPane()->panelWidget());
        QVERIFY(outputPanel);
        QLineEdit *pathEdit = outputPanel->fileWidget()->lineEdit();
        pathEdit->setFocus();
        pathEdit->selectAll();
        QTest::keyClicks(pathEdit, written);
        QTest::keyClick(pathEdit, Qt::Key_Return);
        QCOMPARE(output->path(), written);

        // 5. Auto Run writes the file as soon as the path is taken; running everything again gives the same.
        QTRY_VERIFY(QFile::exists(written));
        QVERIFY(QFile::remove(written));
        window.actions()->runEverythingAction()->trigger();
        QCOMPARE(output->status(), NodeStatus::UpToDate);
        const QStringList expected = sortedByAmountDescending(readLines(sales));
        QCOMPARE(expected.size(), 367);
        QCOMPARE(readLines(written), expected);

        // 6. Undo to the empty canvas, then redo every step.
        int undos = 0;
        while (window.actions()->undoAction()->isEnabled() && undos < 20) {
            window.actions()->undoAction()->trigger();
            ++undos;
        }
        QVERIFY(window.scene()->nodes(true).isEmpty());
        QVERIFY(!window.itemPane()->hasPanel());
        int redos = 0;
        while (window.actions()->redoAction()->isEnabled() && redos < 20) {
            window.actions()->redoAction()->trigger();
            ++redos;
        }
        QCOMPARE(redos, undos);
        scene = window.scene();
        QCOMPARE(InputNode::inScene(scene).size(), 1);
        QCOMPARE(scene->nodesOfType(Node::TransformType).size(), 1);
        const QList<Node *> outputs = scene->nodesOfType(Node::OutputType);
        QCOMPARE(outputs.size(), 1);
        output = qobject_cast<OutputNode *>(outputs.first());
        QCOMPARE(output->path(), written);
        QCOMPARE(inputsOf(output), scene->nodesOfType(Node::TransformType));

        // The redone graph writes the same table again.
        QVERIFY(QFile::remove(written));
        window.actions()->runEverythingAction()->trigger();
        QCOMPARE(readLines(written), expected);
    }
};

MIROVANE_TEST_MAIN(TstE2eNewUser)
#include "tst_e2enewuser.moc"
