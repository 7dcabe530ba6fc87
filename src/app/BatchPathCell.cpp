/*
 * Lets a person type or browse for one file location of the batch table. The text of the line edit
 * is the only copy of the location: path() and sheetName() cut their parts out of it at each call.
 * Typing, setPath() and browse() all change that text, and pathChanged follows from its
 * textChanged signal.
 */
#include "app/BatchPathCell.h"

#include "data/TextHelpers.h"
#include "widgets/InterfaceHelpers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

BatchPathCell::BatchPathCell(const QString &path, Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
{
    m_edit = new QLineEdit(path, this);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    if (mode == Read) {
        m_edit->setToolTip(tr("The input file location. Wildcards ('*' and '?') select several files; Excel sheet names "
                              "go inside '[]' after the file name, separated by commas, and may use wildcards too."));
        m_button->setToolTip(tr("Click to choose an input file."));
    } else {
        m_edit->setToolTip(tr("The file location to write to. It may hold variables."));
        m_button->setToolTip(tr("Click to choose the file to write to."));
    }
    connect(m_edit, &QLineEdit::textChanged, this, &BatchPathCell::pathChanged);
    connect(m_button, &QToolButton::clicked, this, &BatchPathCell::browse);
}

QString BatchPathCell::rawPath() const
{
    return m_edit->text();
}

QString BatchPathCell::path() const
{
    return textBeforeBracket(m_edit->text());
}

void BatchPathCell::setPath(const QString &path)
{
    m_edit->setText(path);
}

QString BatchPathCell::sheetName() const
{
    return bracketContent(m_edit->text());
}

void BatchPathCell::browse()
{
    // With "book.xlsx[Sheet1]" in the field the dialog starts at "book.xlsx", as the bracket part
    // doesn't belong to the file name.
    const QString start = path();
    QString chosen;
    if (m_mode == Read)
        chosen = QFileDialog::getOpenFileName(this, tr("Open"), start, QString(), nullptr, fileDialogOptions());
    else
        chosen = QFileDialog::getSaveFileName(this, tr("Save"), start, QString(), nullptr, fileDialogOptions());
    if (chosen.isEmpty())
        return;
    QString text = QDir::toNativeSeparators(chosen);
    // Read before the field is overwritten, so the sheet names survive a change of file: with
    // "a.xlsx[Data]" in the field, choosing b.xlsx puts the Data part back after the new path.
    // Empty brackets are dropped.
    const QString sheets = m_edit->text().contains(QLatin1Char('[')) ? sheetName() : QString();
    if (!sheets.isEmpty())
        text = appendBracketPart(text, sheets);
    m_edit->setText(text);
}
