/*
 * Holds the path of a chart's image file, typed into a field or picked in a save dialog. m_path is
 * the last accepted path: both slots compare new text with it to drop changes that are none, and a
 * refused replacement restores it. The modified flag of the field tells typed text from text set
 * by code, so only typing leads to the question in onPathEdited().
 */
#include "widgets/BrowseImageFileWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>

#include "data/FileLocations.h"
#include "data/PathUtils.h"
#include "settings/AppContext.h"
#include "settings/ChartOptions.h"
#include "settings/FileNameVariables.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/InterfaceHelpers.h"

namespace {

QString pathToolTip()
{
    const QString alias = QStringLiteral("<alias>");
    return QObject::tr("Choose the file to write the chart to.\nYou can dynamically set the file name from an input "
                       "file name.\n E.g. 'chart_for_%1.%2', where %3 is an input file alias.\nOr you can include the "
                       "current date in the file name.\n E.g. 'chart_%4.%5'.\nSee 'File name variables' in the help "
                       "for more details.\nNote that the file type is set by the 'Type' field, not the file "
                       "extension.")
        .arg(aliasFnameVariable(alias), QStringLiteral("png"), alias, dateTimeVariable(), QStringLiteral("pdf"));
}

} // namespace

BrowseImageFileWidget::BrowseImageFileWidget(QWidget *parent, const QString &path)
    : QWidget(parent), m_pathEdit(new HighlightEmptyLineEdit(this)), m_browseButton(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);

    // The stretch of 1 lets the widget, and the field inside it, take the free width of a row
    // before neighbours without a stretch.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    m_pathEdit->setObjectName(QStringLiteral("m_pathEdit"));
    m_pathEdit->setSizePolicy(policy);
    m_pathEdit->setText(QDir::toNativeSeparators(path));
    m_browseButton->setObjectName(QStringLiteral("m_browseButton"));
    m_browseButton->setText(QStringLiteral("\u2026"));
    m_browseButton->setMaximumHeight(m_pathEdit->sizeHint().height());
    const QString toolTip = pathToolTip();
    m_pathEdit->setToolTip(toolTip);
    m_browseButton->setToolTip(toolTip);
    layout->addWidget(m_pathEdit);
    layout->addWidget(m_browseButton);
    m_path = m_pathEdit->text();

    connect(m_pathEdit, &QLineEdit::editingFinished, this, &BrowseImageFileWidget::onPathEdited);
    connect(m_browseButton, &QToolButton::clicked, this, &BrowseImageFileWidget::onBrowseClicked);
}

// Gives the text as it stands in the field, which can differ from m_path while the user is still
// typing.
QString BrowseImageFileWidget::path() const
{
    return m_pathEdit->text();
}

void BrowseImageFileWidget::setPath(const QString &path)
{
    m_pathEdit->setText(path);
    m_path = path;
}

// For a document /work/sales/plan.doc the second choice is /work/sales, since absolutePath() drops
// the file name. AppContext::current() is needed only if no output folder is known yet.
QString BrowseImageFileWidget::chartStartFolder()
{
    if (!lastOutputDir().isEmpty())
        return lastOutputDir();
    const QString document = AppContext::current()->documentPath();
    if (!document.isEmpty())
        return QFileInfo(document).absolutePath();
    return QDir::homePath();
}

void BrowseImageFileWidget::onBrowseClicked()
{
    const QList<ImageType> types = imageTypes();
    QString proposed = m_pathEdit->text();
    // An empty field gets a proposal named chart with the extension of the first image type, so
    // imageTypes() must not be empty.
    if (proposed.isEmpty())
        proposed = uniqueFilePath(chartStartFolder(), QStringLiteral("chart"), imageTypeExtension(types.first()));
    QStringList filters;
    // A type named PNG with the extension png gives "PNG files (*.png)". The dialog expects such
    // entries joined by two semicolons.
    for (ImageType type : types)
        filters << tr("%1 files (*.%2)").arg(imageTypeName(type), imageTypeExtension(type));
    filters << tr("All Files (*.*)");
    const QString filterList = filters.join(QStringLiteral(";;"));
    QString selected = fileDialogFilterFor(proposed, filterList);
    const QString chosen = askSaveFileName(this, tr("Save"), proposed, filterList, &selected);
    // An empty result means that the user cancelled.
    if (chosen.isEmpty() || chosen == m_path)
        return;
    m_pathEdit->setText(chosen);
    emit pathChanged();
    // Read back after the signal, so if a receiver has put another text into the field, that one
    // is recorded. During the signal path() already returns the new text.
    m_path = m_pathEdit->text();
}

void BrowseImageFileWidget::onPathEdited()
{
    if (!isEnabled() || !m_pathEdit->isModified())
        return;
    // Reset first, so that Return followed by a loss of focus handles the same text once.
    m_pathEdit->setModified(false);
    const QString text = m_pathEdit->text();
    // An empty or new path does not exist and goes straight to acceptance below. Only an existing
    // one is compared with m_path and may need the user's consent to be replaced.
    if (QFileInfo::exists(text)) {
        if (text.isEmpty() || text == m_path)
            return;
        if (!text.contains(QLatin1Char('{'))) {
            const QString question =
                tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(text).fileName());
            if (showWarningBox(this, question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
                m_pathEdit->setText(m_path);
                return;
            }
        }
    }
    m_path = text;
    emit pathChanged();
}
