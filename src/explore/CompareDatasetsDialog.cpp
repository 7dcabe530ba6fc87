#include "explore/CompareDatasetsDialog.h"

#include "data/Dataset.h"
#include "explore/CompareDatasetsModel.h"
#include "graph/Node.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString geometryKey = QStringLiteral("compare_datasets_geometry");
const QString differencesKey = QStringLiteral("compare_datasets_differences_only");

const Dataset &emptyDataset()
{
    static const Dataset empty;
    return empty;
}

} // namespace

CompareDatasetsDialog::CompareDatasetsDialog(QWidget *parent, const QList<Node *> &nodes)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Compare Data"));
    const Node *first = nodes.value(0);
    const Node *second = nodes.value(1);
    const Dataset *firstData = first ? &first->dataset() : &emptyDataset();
    const Dataset *secondData = second ? &second->dataset() : &emptyDataset();
    m_model = new CompareDatasetsModel(firstData, first ? first->caption() : QString(), secondData,
                                       second ? second->caption() : QString(), this);

    auto *layout = new QVBoxLayout(this);
    auto *options = new QHBoxLayout;
    m_differencesOnly = new QCheckBox(QStringLiteral("Differences only"), this);
    m_differencesOnly->setChecked(Settings::current()->value(differencesKey, false).toBool());
    m_summary = new QLabel(QStringLiteral("%1 row(s) differ").arg(m_model->differingRowCount()), this);
    options->addWidget(m_differencesOnly);
    options->addStretch();
    options->addWidget(m_summary);
    layout->addLayout(options);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    layout->addWidget(m_view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_differencesOnly, &QCheckBox::toggled, m_model, &CompareDatasetsModel::setDifferencesOnly);
    m_model->setDifferencesOnly(m_differencesOnly->isChecked());
    resize(900, 600);
    restoreWidgetGeometry(this, geometryKey);
}

CompareDatasetsDialog::~CompareDatasetsDialog()
{
    Settings::current()->setValue(differencesKey, m_differencesOnly->isChecked());
    saveWidgetGeometry(this, geometryKey);
}
