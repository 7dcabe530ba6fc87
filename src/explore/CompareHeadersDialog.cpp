#include "explore/CompareHeadersDialog.h"

#include "graph/Node.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString geometryKey = QStringLiteral("compare_headers_geometry");
const QString caseKey = QStringLiteral("compare_headers_case_sensitive");
const QString differencesKey = QStringLiteral("compare_headers_differences_only");

} // namespace

CompareHeadersDialog::CompareHeadersDialog(QWidget *parent, const QList<Node *> &nodes)
    : QDialog(parent)
    , m_nodes(nodes)
{
    setWindowTitle(QStringLiteral("Compare Headers"));
    auto *layout = new QVBoxLayout(this);
    auto *options = new QHBoxLayout;
    m_caseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), this);
    m_differencesOnly = new QCheckBox(QStringLiteral("Differences only"), this);
    Settings *settings = Settings::current();
    m_caseSensitive->setChecked(settings->value(caseKey, true).toBool());
    m_differencesOnly->setChecked(settings->value(differencesKey, false).toBool());
    options->addWidget(m_caseSensitive);
    options->addWidget(m_differencesOnly);
    options->addStretch();
    layout->addLayout(options);
    m_table = new QTableWidget(this);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_caseSensitive, &QCheckBox::toggled, this, &CompareHeadersDialog::fill);
    connect(m_differencesOnly, &QCheckBox::toggled, this, &CompareHeadersDialog::fill);
    resize(700, 500);
    restoreWidgetGeometry(this, geometryKey);
    fill();
}

CompareHeadersDialog::~CompareHeadersDialog()
{
    Settings *settings = Settings::current();
    settings->setValue(caseKey, m_caseSensitive->isChecked());
    settings->setValue(differencesKey, m_differencesOnly->isChecked());
    saveWidgetGeometry(this, geometryKey);
}

void CompareHeadersDialog::fill()
{
    const bool caseSensitive = m_caseSensitive->isChecked();
    auto keyOf = [caseSensitive](const QString &name) { return caseSensitive ? name : name.toCaseFolded(); };
    // One row per name; the first spelling met names the row.
    QStringList rowNames;
    QHash<QString, int> rowOfKey;
    QList<QHash<int, QString>> present; // per item: row -> its own spelling
    for (Node *node : qAsConst(m_nodes)) {
        QHash<int, QString> mine;
        for (const QString &name : node->dataset().columnNames()) {
            const QString key = keyOf(name);
            auto it = rowOfKey.constFind(key);
            int row;
            if (it == rowOfKey.constEnd()) {
                row = rowNames.size();
                rowOfKey.insert(key, row);
                rowNames.append(name);
            } else {
                row = it.value();
            }
            mine.insert(row, name);
        }
        present.append(mine);
    }
    QList<int> shown;
    for (int row = 0; row < rowNames.size(); ++row) {
        bool everywhere = true;
        for (const auto &mine : qAsConst(present))
            everywhere = everywhere && mine.contains(row);
        if (!everywhere || !m_differencesOnly->isChecked())
            shown.append(row);
    }
    m_table->clear();
    m_table->setColumnCount(m_nodes.size());
    m_table->setRowCount(shown.size());
    QStringList captions;
    for (Node *node : qAsConst(m_nodes))
        captions.append(node->caption());
    m_table->setHorizontalHeaderLabels(captions);
    const QColor missing(255, 210, 210);
    for (int i = 0; i < shown.size(); ++i) {
        const int row = shown.at(i);
        bool everywhere = true;
        for (const auto &mine : qAsConst(present))
            everywhere = everywhere && mine.contains(row);
        for (int column = 0; column < present.size(); ++column) {
            auto *item = new QTableWidgetItem(present.at(column).value(row));
            if (!everywhere)
                item->setBackground(missing);
            m_table->setItem(i, column, item);
        }
    }
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}
