/*
 * Lets the user type or browse for a path and accepts it only after checks that depend on the
 * mode. Both ways in, onBrowseClicked() and onPathEdited(), compare their result with m_lastText,
 * the last accepted text, and on success store it there before they emit pathChanged(). A refused
 * edit puts m_lastText back into the field. The field's modified flag separates typing from text
 * set by code, so setPath() and the browse button do not set off the checks for typed text.
 */
#include "widgets/BrowseFileWidget.h"

#include "data/TextHelpers.h"
#include "io/ExcelSheetChooser.h"
#include "settings/FileNameVariables.h"
#include "settings/FileType.h"
#include "settings/Settings.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/InterfaceHelpers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

QString blockedText(const QString &path)
{
    return QObject::tr("The extension for this file is blocked in 'Preferences>Input Extensions':\n%1").arg(path);
}

} // namespace

// Any mode other than Write becomes Read, so the rest of the class has two cases to deal with.
BrowseFileWidget::BrowseFileWidget(QWidget *parent, const QString &path, int mode, bool severalSheets)
    : QWidget(parent), m_mode(mode == Write ? Write : Read), m_severalSheets(severalSheets)
{
    m_edit = new HighlightEmptyLineEdit(this);
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button = new QToolButton(this);
    m_button->setText(QString(QChar(0x2026)));
    m_button->setMaximumHeight(widgetSizeHintHeight(m_edit));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    if (m_mode == Write) {
        const QString alias = QStringLiteral("<alias>");
        // The arg() call with several texts fills all markers in one pass, so a percent sign
        // inside an inserted text is not taken for a marker.
        setToolTip(tr("Choose the file to write to.\nFor Excel you can optionally add the sheet name inside [].\n "
                      "E.g. 'myfile.xlsx[mysheet]'.\nYou can dynamically set the file name from an input file "
                      "name.\n E.g. 'output_for_%1.csv', where %2 is an input file alias.\nOr you can include the "
                      "current date in the file name.\n E.g. 'output_%3.csv'.\nSee 'File name variables' in the "
                      "help for more details.\nNote that the file type is set by the 'Type' field, not the file "
                      "extension.")
                       .arg(aliasFnameVariable(alias), alias, dateTimeVariable()));
    } else if (m_severalSheets) {
        setToolTip(tr("Choose the file to read from.")
                   + tr(" For Excel add sheet names or a wildcard inside %1%2.\nE.g. 'myfile.xlsx%1sheet1%3sheet2%2' "
                        "or 'myfile.xlsx%1*%2'.")
                         .arg(QStringLiteral("["), QStringLiteral("]"), QStringLiteral(",")));
    } else {
        setToolTip(tr("Choose the file to read from.")
                   + tr(" For Excel add a sheet name inside [].\nE.g. 'myfile.xlsx[mysheet]'."));
    }
    m_edit->setText(QDir::toNativeSeparators(path));
    // Read back from the field, so that it has the native separators later comparisons expect.
    m_lastText = m_edit->text();
    connect(m_button, &QToolButton::clicked, this, &BrowseFileWidget::onBrowseClicked);
    connect(m_edit, &QLineEdit::editingFinished, this, &BrowseFileWidget::onPathEdited);
}

BrowseFileWidget::~BrowseFileWidget()
{
    // A path typed into a window that closes is finished by the field as it loses the focus.
    detachChildSignals(this);
}

QString BrowseFileWidget::path(bool raw) const
{
    return raw ? m_edit->text() : textBeforeBracket(m_edit->text());
}

QString BrowseFileWidget::sheetName() const
{
    return bracketContent(m_edit->text());
}

QStringList BrowseFileWidget::sheetNames() const
{
    return bracketContentList(m_edit->text());
}

void BrowseFileWidget::setPath(const QString &path)
{
    m_edit->setText(QDir::toNativeSeparators(path));
    // onPathEdited() ignores an unmodified field, so a path set here is neither checked nor
    // reported when the field loses the focus.
    m_edit->setModified(false);
    m_lastText = m_edit->text();
}

// Works on newText, which stays empty when the dialog is cancelled, the extension is blocked, no
// type is known or no sheet is picked. In all these cases the field keeps its text and nothing is
// emitted.
void BrowseFileWidget::onBrowseClicked()
{
    // The sheet part is left out, because the file dialogs need a plain file path to start from.
    const QString start = path(false);
    Settings *settings = Settings::current();
    if (!settings)
        return;
    QString newText;
    if (m_mode == Write) {
        const QString filters = settings->outputFileDialogFilter();
        QString filter = fileDialogFilterFor(start, filters);
        newText = askSaveFileName(this, tr("Save"), start, filters, &filter);
    } else {
        const QString filters = settings->inputFileDialogFilter();
        QString filter = fileDialogFilterFor(start, filters);
        QString chosen = QFileDialog::getOpenFileName(this, tr("Open"), start, filters, &filter, fileDialogOptions());
        // Qt's dialog returns forward slashes. Without the conversion, picking the current file
        // again on Windows would compare C:/data/a.csv with C:\data\a.csv and count as a change.
        chosen = QDir::toNativeSeparators(chosen);
        if (!chosen.isEmpty()) {
            if (settings->isInputExtensionBlocked(chosen)) {
                showWarningBox(this, blockedText(chosen));
            } else {
                const FileType type = settings->inputFormatForExtension(this, chosen, FileType::NoType, true);
                if (isExcelFileType(type)) {
                    // The fourth argument is true when the widget takes a single sheet.
                    const QStringList sheets = ExcelSheetChooser::chooseExcelSheets(
                        this, int(type), chosen, !m_severalSheets, QString(), QString());
                    if (!sheets.isEmpty())
                        newText = appendBracketList(chosen, sheets);
                } else if (type != FileType::NoType) {
                    newText = chosen;
                }
            }
        }
    }
    if (newText.isEmpty() || newText == m_lastText)
        return;
    m_edit->setText(newText);
    // Stored before the signal, so a receiver that calls back into this widget meets the new
    // accepted path.
    m_lastText = newText;
    emit pathChanged();
}

// Runs on editingFinished, which comes with Return and again when the focus leaves. A path that
// names no existing file, or is blank, skips the checks and is accepted as typed, since an output
// file may not exist yet.
void BrowseFileWidget::onPathEdited()
{
    if (!isEnabled() || !m_edit->isModified())
        return;
    // Cleared before any question is asked, so a second editingFinished for the same text stops at
    // the guard above.
    m_edit->setModified(false);
    const QString filePath = path(false);
    const bool exists = !filePath.trimmed().isEmpty() && QFileInfo(filePath).isFile();
    if (exists) {
        Settings *settings = Settings::current();
        if (m_mode == Read && settings) {
            if (settings->isInputExtensionBlocked(filePath)) {
                showWarningBox(this, blockedText(filePath));
                m_edit->setText(m_lastText);
                return;
            }
            // A cancelled type question records nothing for the extension; the path is then read as
            // delimited text, as it would be without an answer.
            const FileType type = settings->inputFormatForExtension(this, filePath, FileType::NoType, true);
            // Asks for sheets only if the text names none: book.xlsx[Data] passes as it is.
            // Cancelling the chooser keeps the bare path.
            if (isExcelFileType(type) && sheetName().isEmpty()) {
                const QStringList sheets = ExcelSheetChooser::chooseExcelSheets(
                    this, int(type), filePath, !m_severalSheets, QString(), QString());
                if (!sheets.isEmpty())
                    m_edit->setText(appendBracketList(filePath, sheets));
            }
        }
        // Compared only now, as the sheet choice can restore the accepted text: shortening
        // book.xlsx[A] to book.xlsx and choosing A again is no change.
        if (m_edit->text().isEmpty() || m_edit->text() == m_lastText)
            return;
        if (m_mode == Write && !filePath.contains(QLatin1Char('{'))) {
            const QString question = tr("%1 already exists.\nDo you want to replace it?")
                                         .arg(QFileInfo(filePath).fileName());
            if (showWarningBox(this, question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
                // setText() also resets the modified flag, so the restored path is not checked
                // again.
                m_edit->setText(m_lastText);
                return;
            }
        }
    }
    m_lastText = m_edit->text();
    emit pathChanged();
}
