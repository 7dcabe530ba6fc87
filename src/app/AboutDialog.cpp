/*
 * Builds the About dialog completely in its constructor: read-only fields are created first, laid
 * out in a form, then filled from the build, the platform and the settings. Each field is widened
 * to its text right after the text is set, and the dialog takes its final size once all texts are
 * in. Nothing is refreshed afterwards, so the row count shown is the one from the moment the
 * dialog was made.
 */
#include "app/AboutDialog.h"

#include "data/Conversion.h"
#include "data/SystemInfo.h"
#include "settings/Settings.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QVBoxLayout>

#include <zip.h>

#include <cmath>

namespace {

const char *const productName = "Mirovane";
const int firstReleaseYear = 2025;

// The parent owns the field. Without a focus policy the fields are skipped by the Tab key.
QLineEdit *readOnlyField(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// The year the compiler stamped on this build ("Mar 26 2026").
int buildYear()
{
    // The standard fixes this form at eleven characters with the year last. The date is that of
    // compiling this source file, so a build that does not recompile it keeps the older year.
    const QString date = QStringLiteral(__DATE__);
    bool ok = false;
    const int year = date.right(4).toInt(&ok);
    return ok ? year : QDate::currentDate().year();
}

} // namespace

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
    , m_productLineEdit(readOnlyField(this, "m_productLineEdit"))
    , m_versionLineEdit(readOnlyField(this, "m_versionLineEdit"))
    , m_buildLineEdit(readOnlyField(this, "m_buildLineEdit"))
    , m_rightsLineEdit(readOnlyField(this, "m_rightsLineEdit"))
    , m_processedLineEdit(readOnlyField(this, "m_processedLineEdit"))
    , m_creditsLabel(new QLabel(this))
    , m_buttonBox(new QDialogButtonBox(QDialogButtonBox::Close, this))
{
    setObjectName(QStringLiteral("AboutDialog"));
    resize(459, 202);
    setWindowTitle(tr("About"));

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(tr("Product:"), m_productLineEdit);
    form->addRow(tr("Version:"), m_versionLineEdit);
    form->addRow(tr("Build:"), m_buildLineEdit);
    // The empty label keeps the rights text in the column of the other fields.
    form->addRow(QString(), m_rightsLineEdit);
    form->addRow(tr("Processed:"), m_processedLineEdit);
    m_creditsLabel->setObjectName(QStringLiteral("m_creditsLabel"));
    m_creditsLabel->setAlignment(Qt::AlignCenter);
    m_creditsLabel->setTextFormat(Qt::RichText);
    m_creditsLabel->setWordWrap(false);
    m_creditsLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_creditsLabel->setOpenExternalLinks(true);
    form->addRow(m_creditsLabel);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    // The Close button has the reject role, so pressing it arrives here as rejected.
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_buttonBox);

    setWindowTitle(tr("About %1").arg(QLatin1String(productName)));

    // The word size is that of the program, not of the system: a 32-bit build shows 32 on a 64-bit
    // system too.
    m_productLineEdit->setText(tr("%1 for %2")
                                   .arg(QLatin1String(productName),
                                        QStringLiteral("%1 (%2 bit)").arg(platformName()).arg(QSysInfo::WordSize)));
    fitLineEditToText(m_productLineEdit);
    m_versionLineEdit->setText(versionText());
    fitLineEditToText(m_versionLineEdit);
    m_buildLineEdit->setText(buildTimestamp());
    fitLineEditToText(m_buildLineEdit);
    const Settings *settings = Settings::current();
    m_processedLineEdit->setText(processedText(settings->totalRowsProcessed(), settings->totalRowsProcessedStartDate()));
    fitLineEditToText(m_processedLineEdit);
    const int year = buildYear();
    // A build from 2026 shows "2025-2026", one from 2025 just "2025".
    const QString years = year > firstReleaseYear ? QStringLiteral("%1-%2").arg(firstReleaseYear).arg(year)
                                                  : QString::number(firstReleaseYear);
    m_rightsLineEdit->setText(tr("Copyright %1 Kestrow. All rights reserved.").arg(years));
    fitLineEditToText(m_rightsLineEdit);

    // The Qt version is the one compiled against, while libzip is asked at run time and names the
    // library actually loaded.
    m_creditsLabel->setText(
        tr("<p>Built with Qt %1 and libzip %2.<br>"
           "Workbooks are read and written by %3's own code over libzip.<br>"
           "Icons from the Breeze icon theme (LGPL-3); dark style from QDarkStyleSheet (MIT).<br>"
           "The edit-distance code is %3's own, after Levenshtein's measure.</p>")
            .arg(QLatin1String(QT_VERSION_STR), QString::fromUtf8(zip_libzip_version()), QLatin1String(productName)));

    // Has to follow the last text and minimum width; it replaces the starting size set above.
    adjustSize();
}

QString AboutDialog::processedText(quint64 rows, const QDate &since)
{
    return tr("%1 rows since %2").arg(QLocale().toString(rows), formatDate(since));
}

// Measures the text the field holds now, so it must be called again after each change. An advance
// of 101 pixels, no margins and a frame width of 1 give ceil(106.05) + 2 + 4 = 113. Only the
// minimum is set, so the layout can still stretch the field.
void AboutDialog::fitLineEditToText(QLineEdit *edit)
{
    const int advance = QFontMetrics(edit->font()).horizontalAdvance(edit->text());
    // The frame and the text margins come on top, or a short text would still be cut.
    const QMargins margins = edit->textMargins();
    const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) + 4;
    edit->setMinimumWidth(int(std::ceil(advance * 1.05)) + margins.left() + margins.right() + frame);
}
