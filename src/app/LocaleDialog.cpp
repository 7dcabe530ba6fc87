/*
 * Wraps a LocaleWidget in a dialog with OK, Cancel and Help. The starting locale goes into the
 * widget, the widget's changed signal marks the window as modified, and locale() reads the choice
 * back from the widget.
 */
#include "app/LocaleDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/HelpViewer.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/LocaleWidget.h"

namespace {

const QString geometryKey = QStringLiteral("locale_window_geometry");

} // namespace

LocaleDialog::LocaleDialog(QWidget *parent, const QLocale &current)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LocaleDialog"));
    // Qt shows the "[*]" as "*" only while the window is flagged as modified, which onModified
    // does.
    setWindowTitle(tr("Locale") + QStringLiteral("[*]"));
    resize(400, 106);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Set the locale for the current .transform file:"), this));
    m_localeWidget = new LocaleWidget(this);
    m_localeWidget->setObjectName(QStringLiteral("m_localeWidget"));
    layout->addWidget(m_localeWidget);
    layout->addStretch(1);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    layout->addWidget(m_buttonBox);

    // Set before the changed signal is connected, so the starting value does not mark the window
    // as modified.
    m_localeWidget->setLocale(current, false);
    connect(m_localeWidget, &LocaleWidget::changed, this, &LocaleDialog::onModified);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &LocaleDialog::onHelpRequested);
    restoreWidgetGeometry(this, geometryKey);
}

LocaleDialog::~LocaleDialog()
{
    // Runs after OK and Cancel alike, while the child widgets still exist.
    saveWidgetGeometry(this, geometryKey);
}

QLocale LocaleDialog::locale() const
{
    return m_localeWidget->locale();
}

void LocaleDialog::onModified()
{
    setWindowModified(true);
}

void LocaleDialog::onHelpRequested()
{
    showHelpTopic(QStringLiteral("Locale"), this);
}
