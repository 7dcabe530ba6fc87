#include "app/BatchProcessDialog.h"

#include "app/BatchPathCell.h"
#include "charts/ChartNode.h"
#include "data/FileLocations.h"
#include "data/TextHelpers.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/TransformNode.h"
#include "io/ExcelSheetReader.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/Colors.h"
#include "settings/FileNameVariables.h"
#include "settings/Settings.h"
#include "widgets/HelpRequest.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/TableWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegExp>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const int minimumColumnWidth = 400;

QString plural(qint64 count, const QString &one, const QString &many)
{
    return count == 1 ? one : many;
}

QString secondsText(qint64 milliseconds)
{
    return QString::number(double(milliseconds) / 1000, 'g');
}

bool matchesWildcard(const QString &pattern, const QString &name)
{
    return QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard).exactMatch(name);
}

} // namespace

BatchProcessDialog::BatchProcessDialog(QWidget *parent, GraphScene *scene, BatchSettings *batchSettings,
                                       const QString &documentPath)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_scene(scene)
    , m_batchSettings(batchSettings)
    , m_documentPath(documentPath)
{
    m_paneStream = new QTextStream;
    buildForm();
    collectItems();

    const Settings *settings = Settings::current();
    {
        const QSignalBlocker tips(m_tipsCheckBox);
        m_tipsCheckBox->setChecked(settings->batchShowTips());
    }
    m_soundCheckBox->setChecked(settings->batchCompletionSound());
    m_clearAppendCheckBox->setChecked(settings->batchClearBeforeAppend());
    bool anyAppend = false;
    for (WriteMode mode : qAsConst(m_writeModes))
        anyAppend = anyAppend || mode == WriteMode::Append;
    m_clearAppendCheckBox->setVisible(anyAppend);

    QString documents = QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!documents.endsWith(QDir::separator()))
        documents += QDir::separator();
    const QString firstAlias = m_inputAliases.value(0);
    m_helpLabel->setText(tr("Input locations can include wildcards and Excel sheet names:\nE.g. '%1*.csv' or "
                            "'%1*.xlsx[*]'.\nOutput locations can include variables:\nE.g. '%1output%2%3.csv'.\nWhere:%4\n"
                            "Click 'Help' for more details.")
                             .arg(documents, QString(QDir::separator()),
                                  QStringLiteral("{%1.fname}").arg(firstAlias),
                                  fileNameVariablesHelp(m_inputAliases, m_inputIsExcel)));

    fillTable();
    updateHeader();
    m_verboseCheckBox->setChecked(m_batchSettings->verbose());
    m_logCheckBox->setChecked(m_batchSettings->loggingEnabled());

    QString logPath = m_batchSettings->logPath();
    if (logPath.isEmpty()) {
        if (!m_documentPath.isEmpty()) {
            const QFileInfo info(m_documentPath);
            logPath = QDir::toNativeSeparators(info.absolutePath()) + QDir::separator() + info.fileName().section(QLatin1Char('.'), 0, 0)
                      + QStringLiteral("_log_{datetime}.txt");
        } else if (!m_outputs.isEmpty() || !m_charts.isEmpty() || !m_scene->nodesOfType(Node::OutputType).isEmpty()
                   || !m_scene->nodesOfType(Node::ChartType).isEmpty()) {
            logPath = lastDocDir() + QStringLiteral("MRV_log_{datetime}.txt");
        }
    }
    m_logLineEdit->setText(logPath);
    m_logLineEdit->setToolTip(m_logLineEdit->toolTip()
                              + tr("\nYou can use variables: %1, %2 and %3.")
                                    .arg(QStringLiteral("{datetime}"), QStringLiteral("{date}"), QStringLiteral("{time}")));
    m_logModeComboBox->setCurrentIndex(m_batchSettings->logMode() ? 1 : 0);
    m_helpLabel->setVisible(m_tipsCheckBox->isChecked());
    m_logLineEdit->setEnabled(m_logCheckBox->isChecked());
    m_logBrowseButton->setEnabled(m_logCheckBox->isChecked());
    m_logModeComboBox->setEnabled(m_logCheckBox->isChecked());
    onUpdateButtons();

    connect(m_addButton, &QPushButton::clicked, this, &BatchProcessDialog::onAddRow);
    connect(m_removeButton, &QPushButton::clicked, this, &BatchProcessDialog::onRemoveRows);
    connect(m_clearButton, &QPushButton::clicked, this, &BatchProcessDialog::onClear);
    connect(m_tableWidget, &QTableWidget::itemSelectionChanged, this, &BatchProcessDialog::onUpdateButtons);
    connect(m_processButton, &QPushButton::clicked, this, &BatchProcessDialog::onProcess);
    connect(m_stopButton, &QPushButton::clicked, this, &BatchProcessDialog::onStop);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &BatchProcessDialog::onHelpRequested);
    connect(m_logCheckBox, &QCheckBox::toggled, this, &BatchProcessDialog::onEnableLogging);
    connect(m_logLineEdit, &QLineEdit::textEdited, this, &BatchProcessDialog::onEditLogFile);
    connect(m_logBrowseButton, &QToolButton::clicked, this, &BatchProcessDialog::onBrowseLogFile);
    connect(m_logModeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BatchProcessDialog::onModeChangeLogFile);
    connect(m_tipsCheckBox, &QCheckBox::toggled, this, &BatchProcessDialog::onTipsToggled);
    restoreWidgetGeometry(this, QStringLiteral("batch_window_geometry"));
    QTimer::singleShot(200, this, &BatchProcessDialog::onSetSplitterDefaultLayout);
    setWindowModified(false);
}

BatchProcessDialog::~BatchProcessDialog()
{
    saveSettings();
    delete m_paneStream;
}

void BatchProcessDialog::buildForm()
{
    setObjectName(QStringLiteral("BatchProcessDialog"));
    setWindowTitle(tr("Batch Process[*]"));
    setWindowIcon(themedIcon(QStringLiteral("pages-stack@2x.png")));
    resize(838, 519);

    m_helpLabel = new QLabel(this);
    m_helpLabel->setObjectName(QStringLiteral("m_helpLabel"));
    m_helpLabel->setTextFormat(Qt::PlainText);
    const auto button = [this](const char *name, const QString &text, const QString &tip) {
        auto *result = new QPushButton(text, this);
        result->setObjectName(QLatin1String(name));
        result->setToolTip(tip);
        result->setAutoDefault(false);
        return result;
    };
    m_addButton = button("m_addButton", tr("Add"), tr("Add a row to process."));
    m_removeButton = button("m_removeButton", tr("Remove"), tr("Remove selected row(s)."));
    m_removeButton->setEnabled(false);
    m_clearButton = button("m_clearButton", tr("Clear"), tr("Clear all rows."));
    m_clearButton->setEnabled(false);
    m_clearAppendCheckBox = new QCheckBox(tr("clear 'Append' outputs before first append"), this);
    m_clearAppendCheckBox->setObjectName(QStringLiteral("m_clearAppendCheckBox"));
    m_clearAppendCheckBox->setToolTip(
        tr("Check if you want to clear any ouytput files with 'Write mode'=Append before the first append."));
    m_tipsCheckBox = new QCheckBox(tr("show tips"), this);
    m_tipsCheckBox->setObjectName(QStringLiteral("m_tipsCheckBox"));
    m_tipsCheckBox->setToolTip(tr("Check to show helpful tips."));

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("m_splitter"));
    m_splitter->setChildrenCollapsible(false);
    auto *top = new QWidget(m_splitter);
    m_tableWidget = new TableWidget(top, false);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->setToolTip(tr("<html><head/><body><p>List the input and output files to process. </p><p>See 'help' "
                                 "for details.</p></body></html>"));
    m_tableWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_processButton = new QPushButton(tr("Process"), top);
    m_processButton->setObjectName(QStringLiteral("m_processButton"));
    m_processButton->setToolTip(tr("Start processing."));
    m_stopButton = new QPushButton(tr("Stop"), top);
    m_stopButton->setObjectName(QStringLiteral("m_stopButton"));
    m_stopButton->setToolTip(tr("Stop processing."));
    m_stopButton->setEnabled(false);
    m_soundCheckBox = new QCheckBox(tr("make a sound on completion"), top);
    m_soundCheckBox->setObjectName(QStringLiteral("m_soundCheckBox"));
    m_soundCheckBox->setToolTip(tr("Check to make a sound when batch processing complete."));
    auto *runRow = new QHBoxLayout;
    runRow->addStretch(1);
    runRow->addWidget(m_processButton);
    runRow->addWidget(m_stopButton);
    runRow->addWidget(m_soundCheckBox);
    runRow->addStretch(1);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(m_tableWidget, 1);
    topLayout->addLayout(runRow);
    m_logTextEdit = new QPlainTextEdit(m_splitter);
    m_logTextEdit->setObjectName(QStringLiteral("m_logTextEdit"));
    m_logTextEdit->setToolTip(tr("Processing results. Use splitter above to resize."));
    m_logTextEdit->setReadOnly(true);
    m_logTextEdit->setAcceptDrops(false);
    m_logTextEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_splitter->setStretchFactor(1, 2);

    m_verboseCheckBox = new QCheckBox(tr("verbose"), this);
    m_verboseCheckBox->setObjectName(QStringLiteral("m_verboseCheckBox"));
    m_verboseCheckBox->setToolTip(tr("Check for verbose results."));
    m_logCheckBox = new QCheckBox(tr("log results to"), this);
    m_logCheckBox->setObjectName(QStringLiteral("m_logCheckBox"));
    m_logCheckBox->setToolTip(tr("Check to enabled logging of batch processing."));
    m_logLineEdit = new QLineEdit(this);
    m_logLineEdit->setObjectName(QStringLiteral("m_logLineEdit"));
    m_logLineEdit->setToolTip(tr("The name and location of the log file to write to."));
    m_logBrowseButton = new QToolButton(this);
    m_logBrowseButton->setObjectName(QStringLiteral("m_logBrowseButton"));
    m_logBrowseButton->setText(QStringLiteral("..."));
    m_logBrowseButton->setToolTip(tr("Click to change the log file location."));
    m_logModeComboBox = new QComboBox(this);
    m_logModeComboBox->setObjectName(QStringLiteral("m_logModeComboBox"));
    m_logModeComboBox->addItems({tr("Overwrite"), tr("Append")});
    m_logModeComboBox->setToolTip(tr("Whether to overwrite or append to any existing log file with the same name and location."));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_addButton);
    buttonRow->addWidget(m_removeButton);
    buttonRow->addWidget(m_clearButton);
    buttonRow->addWidget(m_clearAppendCheckBox);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_tipsCheckBox);
    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(0);
    pathRow->addWidget(m_logLineEdit, 1);
    pathRow->addWidget(m_logBrowseButton);
    auto *logRow = new QHBoxLayout;
    logRow->addWidget(m_verboseCheckBox);
    logRow->addWidget(m_logCheckBox);
    logRow->addLayout(pathRow, 1);
    logRow->addWidget(m_logModeComboBox);
    logRow->addStretch(0);
    logRow->addWidget(m_buttonBox);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_helpLabel);
    layout->addLayout(buttonRow);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(logRow);

    QWidget *order[] = {m_addButton, m_removeButton, m_clearButton, m_clearAppendCheckBox, m_tipsCheckBox,
                        m_tableWidget, m_processButton, m_stopButton, m_soundCheckBox, m_logTextEdit,
                        m_verboseCheckBox, m_logCheckBox, m_logLineEdit, m_logBrowseButton, m_logModeComboBox,
                        m_buttonBox};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void BatchProcessDialog::collectItems()
{
    for (InputNode *input : InputNode::inScene(m_scene)) {
        if (!input->isFile() || input->alias().isEmpty())
            continue;
        const int writers = input->downstreamNodesOfType(Node::OutputType, false).size()
                            + input->downstreamNodesOfType(Node::ChartType, false).size();
        if (writers == 0) {
            appendLog(m_paneStream,
                      tr("Input with alias '%1' is not connected to an %2 and will be ignored.").arg(input->alias(), tr("Output/Chart")),
                      false);
            continue;
        }
        m_inputs.append(input);
        if (!m_inputAliases.contains(input->alias())) {
            m_inputAliases.append(input->alias());
            m_inputIsExcel.insert(input->alias(), input->isExcel());
        }
    }
    for (Node *node : m_scene->nodesOfType(Node::OutputType)) {
        auto *output = qobject_cast<OutputNode *>(node);
        if (!output || output->alias().isEmpty())
            continue;
        if (output->upstreamNodesOfType(Node::InputType, false).isEmpty()) {
            appendLog(m_paneStream, tr("Output with alias '%1' is not connected to an input and will be ignored.").arg(output->alias()),
                      false);
        } else if (output->writeMode() == WriteMode::Disabled) {
            appendLog(m_paneStream,
                      tr("Output with alias '%1' has 'Write mode'='%2' and will be ignored.")
                          .arg(output->alias(), writeModeName(WriteMode::Disabled)),
                      false);
        } else {
            m_outputs.append(output);
            if (!m_outputAliases.contains(output->alias())) {
                m_outputAliases.append(output->alias());
                m_writeModes.insert(output->alias(), output->writeMode());
            }
        }
    }
    for (Node *node : m_scene->nodesOfType(Node::ChartType)) {
        auto *chart = qobject_cast<ChartNode *>(node);
        if (!chart || !chart->isWritingToFile() || chart->alias().isEmpty())
            continue;
        if (chart->upstreamNodesOfType(Node::InputType, false).isEmpty()) {
            appendLog(m_paneStream, tr("Chart with alias '%1' is not connected to an input and will be ignored.").arg(chart->alias()),
                      false);
            continue;
        }
        m_charts.append(chart);
        if (!m_chartAliases.contains(chart->alias())) {
            m_chartAliases.append(chart->alias());
            m_writeModes.insert(chart->alias(), WriteMode::Overwrite);
        }
    }
    std::sort(m_inputAliases.begin(), m_inputAliases.end());
    std::sort(m_outputAliases.begin(), m_outputAliases.end());
    std::sort(m_chartAliases.begin(), m_chartAliases.end());
}

void BatchProcessDialog::fillTable()
{
    const Colors *colors = Colors::current();
    QStringList headers;
    QList<QPair<QColor, QColor>> headerColors;
    for (const QString &alias : qAsConst(m_inputAliases)) {
        headers.append(tr("Input alias=%1").arg(alias));
        headerColors.append({colors->color(ColorRole(3)), colors->color(ColorRole(5))});
    }
    for (const QString &alias : qAsConst(m_outputAliases)) {
        headers.append(tr("Output alias='%1' (%2)").arg(alias, writeModeName(m_writeModes.value(alias))));
        headerColors.append({colors->color(ColorRole(9)), colors->color(ColorRole(11))});
    }
    for (const QString &alias : qAsConst(m_chartAliases)) {
        headers.append(tr("Chart alias='%1' (%2)").arg(alias, writeModeName(WriteMode::Overwrite)));
        headerColors.append({colors->color(ColorRole(9)), colors->color(ColorRole(11))});
    }
    m_columnAliases = m_inputAliases + m_outputAliases + m_chartAliases;
    m_tableWidget->setColumnCount(headers.size());
    for (int column = 0; column < headers.size(); ++column) {
        auto *item = new QTableWidgetItem(headers.at(column));
        item->setBackground(headerColors.at(column).first);
        item->setForeground(headerColors.at(column).second);
        m_tableWidget->setHorizontalHeaderItem(column, item);
    }

    if (m_batchSettings->isEmpty()) {
        onAddRow();
        return;
    }
    for (int row = 0; row < m_batchSettings->rowCount(); ++row) {
        onAddRow();
        for (int column = 0; column < m_columnAliases.size(); ++column) {
            const QString alias = m_columnAliases.at(column);
            if (alias.isEmpty())
                continue;
            const QString text = m_batchSettings->value(qMakePair(row, alias));
            if (BatchPathCell *cell = pathCell(row, column); cell && !text.isEmpty())
                cell->setPath(text);
        }
    }
}

BatchPathCell *BatchProcessDialog::pathCell(int row, int column) const
{
    return qobject_cast<BatchPathCell *>(m_tableWidget->cellWidget(row, column));
}

void BatchProcessDialog::setPathCell(int row, int column, const QString &path, int mode)
{
    m_tableWidget->removeCellWidget(row, column);
    delete m_tableWidget->takeItem(row, column);
    auto *cell = new BatchPathCell(path, mode == 0 ? BatchPathCell::Read : BatchPathCell::Write);
    m_tableWidget->setCellWidget(row, column, cell);
    connect(cell, &BatchPathCell::pathChanged, this, &BatchProcessDialog::onPathModified);
}

void BatchProcessDialog::setMultipleFilesCell(int row, int column)
{
    m_tableWidget->removeCellWidget(row, column);
    auto *item = new QTableWidgetItem(outputFilesModeName(OutputFilesMode::MultipleFiles));
    item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsEditable));
    m_tableWidget->setItem(row, column, item);
}

void BatchProcessDialog::updateHeader()
{
    QHeaderView *header = m_tableWidget->horizontalHeader();
    header->setMinimumSectionSize(minimumColumnWidth);
    header->setSectionResizeMode(QHeaderView::Stretch);
}

void BatchProcessDialog::onAddRow()
{
    const int row = m_tableWidget->rowCount();
    m_tableWidget->setRowCount(row + 1);
    for (int column = 0; column < m_columnAliases.size(); ++column) {
        const QString alias = m_columnAliases.at(column);
        if (row > 0) {
            if (BatchPathCell *above = pathCell(row - 1, column))
                setPathCell(row, column, above->rawPath(), above->mode());
            else
                setMultipleFilesCell(row, column);
            continue;
        }
        bool filled = false;
        for (InputNode *input : qAsConst(m_inputs)) {
            if (input->alias() == alias) {
                setPathCell(row, column, input->displayPath(true), 0);
                filled = true;
                break;
            }
        }
        for (int i = 0; !filled && i < m_outputs.size(); ++i) {
            OutputNode *output = m_outputs.at(i);
            if (output->alias() != alias)
                continue;
            if (output->singleOrMulti() == OutputFilesMode::MultipleFiles)
                setMultipleFilesCell(row, column);
            else
                setPathCell(row, column, output->batchOutputPath(true, output->writeMode() != WriteMode::Append), 2);
            filled = true;
        }
        for (int i = 0; !filled && i < m_charts.size(); ++i) {
            if (m_charts.at(i)->alias() != alias)
                continue;
            setPathCell(row, column, m_charts.at(i)->batchOutputPath(true), 2);
            filled = true;
        }
    }
    onUpdateButtons();
    markModified();
}

void BatchProcessDialog::onRemoveRows()
{
    QList<int> rows = m_tableWidget->selectedRows();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : qAsConst(rows))
        m_tableWidget->removeRow(row);
    onUpdateButtons();
    markModified();
}

void BatchProcessDialog::onClear()
{
    m_tableWidget->setRowCount(0);
    onUpdateButtons();
    markModified();
}

void BatchProcessDialog::onUpdateButtons()
{
    // The selection changes during a run too; the buttons stay as the run set them.
    if (m_stopButton->isEnabled() || (!m_buttonBox->isEnabled() && !m_processButton->isEnabled()))
        return;
    m_removeButton->setEnabled(!m_tableWidget->selectedRows().isEmpty());
    const bool hasRows = m_tableWidget->rowCount() > 0;
    m_clearButton->setEnabled(hasRows);
    m_processButton->setEnabled(hasRows);
}

void BatchProcessDialog::markModified()
{
    setWindowModified(true);
}

void BatchProcessDialog::onPathModified()
{
    markModified();
}

void BatchProcessDialog::onEnableLogging(bool on)
{
    m_logLineEdit->setEnabled(on);
    m_logBrowseButton->setEnabled(on);
    m_logModeComboBox->setEnabled(on);
    markModified();
}

void BatchProcessDialog::onEditLogFile()
{
    markModified();
}

void BatchProcessDialog::onBrowseLogFile()
{
    const QString chosen = askSaveFileName(this, tr("Save"), m_logLineEdit->text(), tr("log file (*.txt *.log)"));
    if (chosen.isEmpty())
        return;
    m_logLineEdit->setText(QDir::toNativeSeparators(chosen));
    markModified();
}

void BatchProcessDialog::onModeChangeLogFile()
{
    markModified();
}

void BatchProcessDialog::onTipsToggled(bool on)
{
    m_helpLabel->setVisible(on);
}

void BatchProcessDialog::onHelpRequested()
{
    requestHelpTopic(this, QStringLiteral("Batch_processing"));
}

void BatchProcessDialog::onSetSplitterDefaultLayout()
{
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() < 2)
        return;
    const int top = sizes.at(0);
    const int bottom = sizes.at(1);
    const int surplus = m_tableWidget->height() - m_tableWidget->preferredHeight();
    int newTop = top - surplus;
    int newBottom = bottom + surplus;
    if (newTop > 2 * newBottom) {
        newTop = int((top + bottom) * 0.67);
        newBottom = top + bottom - newTop;
    }
    m_splitter->setSizes({newTop, newBottom});
}

void BatchProcessDialog::saveSettings()
{
    m_batchSettings->clear();
    for (int column = 0; column < m_columnAliases.size(); ++column) {
        for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
            if (BatchPathCell *cell = pathCell(row, column))
                m_batchSettings->setValue(qMakePair(row, m_columnAliases.at(column)), cell->rawPath());
        }
    }
    Settings *settings = Settings::current();
    settings->setBatchShowTips(m_tipsCheckBox->isChecked());
    settings->setBatchCompletionSound(m_soundCheckBox->isChecked());
    settings->setBatchClearBeforeAppend(m_clearAppendCheckBox->isChecked());
    m_batchSettings->setLogging(m_verboseCheckBox->isChecked(), m_logCheckBox->isChecked(), m_logLineEdit->text(),
                                m_logModeComboBox->currentIndex() == 1);
    saveWidgetGeometry(this, QStringLiteral("batch_window_geometry"));
}

void BatchProcessDialog::appendLog(QTextStream *stream, const QString &line, bool isError)
{
    QString html = line.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    if (isError)
        html = QStringLiteral("<span style=\"color: red;\">%1</span>").arg(html);
    m_logTextEdit->appendHtml(html);
    if (stream && stream->device()) {
        *stream << (isError ? QStringLiteral("** %1 **").arg(line) : line) << "\r\n";
        stream->flush();
    }
}

QStringList BatchProcessDialog::resultLines() const
{
    return m_logTextEdit->toPlainText().split(QLatin1Char('\n'));
}

QList<QStringList> BatchProcessDialog::combinations(const QMap<QString, QStringList> &filesByAlias)
{
    QList<QStringList> result;
    bool first = true;
    for (auto it = filesByAlias.constBegin(); it != filesByAlias.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        if (first) {
            for (const QString &entry : it.value())
                result.append(QStringList{entry});
            first = false;
            continue;
        }
        QList<QStringList> extended;
        extended.reserve(result.size() * it.value().size());
        for (const QStringList &combination : qAsConst(result)) {
            for (const QString &entry : it.value())
                extended.append(combination + QStringList{entry});
        }
        result = extended;
    }
    return result;
}

QStringList BatchProcessDialog::inputEntries(InputNode *input, BatchPathCell *cell, int *errors)
{
    QStringList files;
    const QString path = cell->path();
    if (hasWildcard(path)) {
        const QFileInfo info(path);
        const QDir folder(info.absolutePath());
        const QString pattern = info.fileName();
        const QFileInfoList entries =
            folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (matchesWildcard(pattern, entry.fileName()) && entry.exists())
                files.append(QDir::toNativeSeparators(entry.filePath()));
        }
        if (files.isEmpty())
            appendLog(m_logStream, tr("No files match wildcard '%1'.").arg(path), true);
    } else if (QFileInfo(path).isFile()) {
        files.append(QDir::toNativeSeparators(QFileInfo(path).filePath()));
    } else {
        appendLog(m_logStream, tr("Input file '%1' not found.").arg(QDir::toNativeSeparators(QFileInfo(path).filePath())), true);
        ++*errors;
    }
    const QStringList sheets = cell->sheetNames();
    if (sheets.isEmpty() || files.isEmpty())
        return files;
    QStringList entries;
    for (const QString &file : qAsConst(files)) {
        QStringList workbookSheets;
        bool sheetsRead = false;
        for (const QString &sheet : sheets) {
            if (!hasWildcard(sheet)) {
                entries.append(appendBracketPart(file, sheet));
                continue;
            }
            if (!sheetsRead) {
                workbookSheets = ExcelSheetReader::excelSheetNames(input->fileType(), file);
                sheetsRead = true;
            }
            for (const QString &name : qAsConst(workbookSheets)) {
                if (matchesWildcard(sheet, name))
                    entries.append(appendBracketPart(file, name));
            }
        }
    }
    return entries;
}

void BatchProcessDialog::onStop()
{
    m_stopRequested = true;
    m_stopButton->setEnabled(false);
}

void BatchProcessDialog::onNodeProcessed(Node *node)
{
    if (!m_logStream || !node)
        return;
    appendLog(m_logStream, node->processedLogLine(), false);
    if (node->hasWarnings()) {
        for (const QString &warning : node->warnings()) {
            if (!warning.isEmpty())
                appendLog(m_logStream, QStringLiteral("    %1").arg(warning), true);
        }
    }
    if (m_verboseCheckBox->isChecked() && node->hasInfo()) {
        for (const QString &info : node->infoMessages()) {
            if (!info.isEmpty())
                appendLog(m_logStream, QStringLiteral("    %1").arg(info), false);
        }
    }
}

void BatchProcessDialog::onProcess()
{
    m_logTextEdit->clear();
    QElapsedTimer batchTimer;
    batchTimer.start();
    m_processButton->setEnabled(false);
    m_addButton->setEnabled(false);
    m_removeButton->setEnabled(false);
    m_clearButton->setEnabled(false);
    m_buttonBox->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_stopRequested = false;

    const int progressColumn = m_tableWidget->columnCount();
    m_tableWidget->insertColumn(progressColumn);
    m_tableWidget->setHorizontalHeaderItem(progressColumn, new QTableWidgetItem(tr("Progress")));
    QMap<int, QProgressBar *> rowProgress;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        auto *bar = new QProgressBar;
        bar->setRange(0, 100);
        bar->setValue(0);
        m_tableWidget->setCellWidget(row, progressColumn, bar);
        rowProgress.insert(row, bar);
    }
    const bool clearAppend = m_clearAppendCheckBox->isVisible() && m_clearAppendCheckBox->isChecked();

    QFile logFile;
    QTextStream logStream;
    const QString logPathText = m_logLineEdit->text();
    if (m_logCheckBox->isChecked() && !logPathText.isEmpty()) {
        QString expanded = logPathText;
        expandFileNameVariables(m_documentPath, expanded);
        logFile.setFileName(expanded);
        const QIODevice::OpenMode mode =
            QIODevice::WriteOnly | (m_logModeComboBox->currentIndex() == 1 ? QIODevice::Append : QIODevice::Truncate);
        if (logFile.open(mode)) {
            appendLog(&logStream, tr("Writing to log file '%1'").arg(expanded), false);
            logStream.setDevice(&logFile);
        } else {
            appendLog(&logStream, tr("Unable to write to log file '%1'").arg(expanded), true);
            appendLog(&logStream, QString(), false);
        }
    }
    m_logStream = &logStream;
    appendLog(m_logStream, tr("Started batch run at: %1").arg(QDateTime::currentDateTime().toString(Qt::TextDate)), false);

    int runs = 0;
    int totalErrors = 0;
    int reads = 0;
    int singleWrites = 0;
    int multiWrites = 0;
    int chartWrites = 0;
    QMap<QString, int> readsByAlias;
    QMap<QString, int> singleByAlias;
    QMap<QString, int> multiByAlias;
    QMap<QString, int> chartByAlias;
    QMap<QString, int> overwrites;
    QStringList clearedAppendFiles;

    for (int row = 0; row < m_tableWidget->rowCount() && !m_stopRequested; ++row) {
        m_tableWidget->scrollTo(m_tableWidget->model()->index(row, 0));
        appendLog(m_logStream, QString(), false);
        appendLog(m_logStream, tr("Processing batch row=%1").arg(row + 1), false);

        QMap<QString, QStringList> filesByAlias;
        for (InputNode *input : qAsConst(m_inputs)) {
            const int column = m_columnAliases.indexOf(input->alias());
            BatchPathCell *cell = column < 0 ? nullptr : pathCell(row, column);
            if (!cell)
                continue;
            QStringList &list = filesByAlias[input->alias()];
            for (const QString &entry : inputEntries(input, cell, &totalErrors)) {
                if (!list.contains(entry))
                    list.append(entry);
            }
        }
        // A row with an input alias that has no files would run with the document's own input for
        // that alias, writing output from the wrong data: it is skipped instead.
        QStringList missingAliases;
        for (auto it = filesByAlias.constBegin(); it != filesByAlias.constEnd(); ++it) {
            if (it.value().isEmpty())
                missingAliases.append(it.key());
        }
        if (!missingAliases.isEmpty()) {
            for (const QString &alias : qAsConst(missingAliases))
                appendLog(m_logStream, tr("No input files for alias '%1', row %2 skipped.").arg(alias).arg(row + 1), true);
            ++totalErrors;
            continue;
        }
        const QList<QStringList> runCombinations = combinations(filesByAlias);
        const QStringList aliases = filesByAlias.keys();
        for (int k = 0; k < runCombinations.size(); ++k) {
            const QStringList &combination = runCombinations.at(k);
            appendLog(m_logStream, QString(), false);
            QElapsedTimer runTimer;
            runTimer.start();
            std::unique_ptr<GraphScene> clone(m_scene->clone());

            QList<InputNode *> runInputs;
            for (int a = 0; a < aliases.size(); ++a) {
                const QString entry = combination.at(a);
                for (InputNode *input : InputNode::withAlias(clone.get(), aliases.at(a))) {
                    input->setPathAndSheet(textBeforeBracket(entry), bracketContent(entry));
                    runInputs.append(input);
                }
            }
            QList<OutputNode *> runOutputs;
            for (OutputNode *original : qAsConst(m_outputs)) {
                auto *output = qobject_cast<OutputNode *>(clone->nodeById(original->id()));
                if (!output)
                    continue;
                const int column = m_columnAliases.indexOf(original->alias());
                if (BatchPathCell *cell = column < 0 ? nullptr : pathCell(row, column)) {
                    output->setPathAndSheet(cell->path(), cell->sheetName());
                    if (output->writeMode() == WriteMode::Append) {
                        QString appendPath = cell->path();
                        QString sheet = cell->sheetName();
                        output->expandPathVariables(appendPath, sheet);
                        const QString absolute = QFileInfo(appendPath).absoluteFilePath();
                        if (clearAppend && !clearedAppendFiles.contains(absolute)) {
                            clearedAppendFiles.append(absolute);
                            if (QFileInfo::exists(absolute)) {
                                if (QFile::remove(absolute))
                                    appendLog(m_logStream, tr("'%1' already exists, cleared before first append").arg(appendPath), false);
                                else
                                    appendLog(m_logStream, tr("'%1' already exists, unable to clear before first append").arg(appendPath), true);
                            }
                        }
                    }
                }
                runOutputs.append(output);
            }
            QList<ChartNode *> runCharts;
            for (ChartNode *original : qAsConst(m_charts)) {
                auto *chart = qobject_cast<ChartNode *>(clone->nodeById(original->id()));
                if (!chart)
                    continue;
                const int column = m_columnAliases.indexOf(original->alias());
                if (BatchPathCell *cell = column < 0 ? nullptr : pathCell(row, column))
                    chart->setPath(cell->path());
                runCharts.append(chart);
            }

            QCoreApplication::processEvents();
            if (m_stopRequested) {
                appendLog(m_logStream, QString(), false);
                appendLog(m_logStream, tr("Stopped by user"), true);
                break;
            }
            if (m_runObserver)
                m_runObserver(runs + 1);
            appendLog(m_logStream, tr("Processing..."), false);
            connect(clone.get(), &GraphScene::nodeProcessed, this, &BatchProcessDialog::onNodeProcessed);
            clone->run(RunBatch, true);
            ++runs;
            disconnect(clone.get(), &GraphScene::nodeProcessed, this, &BatchProcessDialog::onNodeProcessed);

            // Only items that ended up to date count as read or written: an output below an input
            // that failed was never processed.
            int errors = 0;
            for (InputNode *input : qAsConst(runInputs)) {
                if (input->status() == NodeStatus::Error) {
                    ++errors;
                } else if (input->status() == NodeStatus::UpToDate) {
                    ++readsByAlias[input->alias()];
                    ++reads;
                }
            }
            for (TransformNode *transform : clone->transformNodes()) {
                if (transform->status() == NodeStatus::Error)
                    ++errors;
            }
            for (OutputNode *output : qAsConst(runOutputs)) {
                if (output->status() == NodeStatus::Error) {
                    ++errors;
                } else if (output->status() == NodeStatus::UpToDate) {
                    if (output->singleOrMulti() == OutputFilesMode::MultipleFiles) {
                        ++multiWrites;
                        ++multiByAlias[output->alias()];
                    } else {
                        ++singleWrites;
                        ++singleByAlias[output->alias()];
                        if (output->writeMode() == WriteMode::Overwrite)
                            ++overwrites[output->writtenPath(true)];
                    }
                }
            }
            for (ChartNode *chart : qAsConst(runCharts)) {
                if (chart->status() == NodeStatus::Error) {
                    ++errors;
                } else if (chart->status() == NodeStatus::UpToDate) {
                    ++chartWrites;
                    ++chartByAlias[chart->alias()];
                }
            }
            clone.reset();
            appendLog(m_logStream, tr("Completed in %1 second(s)").arg(secondsText(runTimer.elapsed())), false);
            appendLog(m_logStream, QStringLiteral("%1 %2").arg(errors).arg(plural(errors, tr("error"), tr("errors"))),
                      errors > 0);
            totalErrors += errors;
            const int percent = int(double(k + 1) * 100 / runCombinations.size());
            if (QProgressBar *bar = rowProgress.value(row))
                bar->setValue(percent);
            if (m_progressObserver)
                m_progressObserver(row, percent);
        }
    }

    appendLog(m_logStream, QString(), false);
    appendLog(m_logStream, tr("Finished batch run at: %1").arg(QDateTime::currentDateTime().toString(Qt::TextDate)), false);
    appendLog(m_logStream, QString(), false);
    appendLog(m_logStream, tr("Finished in %1 second(s)").arg(secondsText(batchTimer.elapsed())), false);
    appendLog(m_logStream, tr("%1 %2 of the .transform file").arg(runs).arg(plural(runs, tr("run"), tr("runs"))), false);
    const auto aliasLines = [this](const QMap<QString, int> &counts, const QString &one, const QString &many) {
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            appendLog(m_logStream, tr("-Alias='%1', %2 %3").arg(it.key()).arg(it.value()).arg(plural(it.value(), one, many)),
                      false);
    };
    appendLog(m_logStream, tr("%1 file %2 read").arg(reads).arg(plural(reads, tr("Input"), tr("Inputs"))), false);
    if (reads > 0)
        aliasLines(readsByAlias, tr("read"), tr("reads"));
    appendLog(m_logStream, tr("%1 single file %2 written").arg(singleWrites).arg(plural(singleWrites, tr("Output"), tr("Outputs"))),
              false);
    if (singleWrites > 0)
        aliasLines(singleByAlias, tr("write"), tr("writes"));
    appendLog(m_logStream, tr("%1 multi file %2 written").arg(multiWrites).arg(plural(multiWrites, tr("Output"), tr("Outputs"))),
              false);
    if (multiWrites > 0)
        aliasLines(multiByAlias, tr("write"), tr("writes"));
    appendLog(m_logStream, tr("%1 %2 written").arg(chartWrites).arg(plural(chartWrites, tr("Chart file"), tr("Chart files"))),
              false);
    if (chartWrites > 0)
        aliasLines(chartByAlias, tr("write"), tr("writes"));
    appendLog(m_logStream,
              tr("%1 %2 %3").arg(totalErrors).arg(tr("Input/Transform/Output/Chart"), plural(totalErrors, tr("error"), tr("errors"))),
              totalErrors > 0);
    for (auto it = overwrites.constBegin(); it != overwrites.constEnd(); ++it) {
        if (it.value() > 1)
            appendLog(m_logStream, tr("Overwrote '%1' %2 %3.").arg(it.key()).arg(it.value()).arg(tr("times")), true);
    }

    m_tableWidget->removeColumn(progressColumn);
    updateHeader();
    m_processButton->setEnabled(true);
    m_buttonBox->setEnabled(true);
    m_addButton->setEnabled(true);
    m_stopButton->setEnabled(false);
    onUpdateButtons();
    m_stopRequested = false;
    if (m_soundCheckBox->isChecked())
        QApplication::beep();
    logStream.flush();
    logFile.close();
    m_logStream = nullptr;
}
