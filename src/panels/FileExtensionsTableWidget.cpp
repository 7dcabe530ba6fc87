/*
 * Edits a table with an extension and a type combo in each row, and converts it from and to a
 * FileTypeMap. setFileTypes() has to run first, because it prepares the combo names, the
 * position-to-type map and the defaults that the other methods use. setExtensions() then builds
 * the rows; isValid() should be asked before extensions(), as a map cannot hold the same extension
 * twice.
 */
#include "panels/FileExtensionsTableWidget.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSet>

namespace {

// The combo of a row that had no type carries that until the user picks one, so that saving the
// preferences does not give the row the first type.
const char *const untouchedTypeProperty = "untouchedFileType";

} // namespace

FileExtensionsTableWidget::FileExtensionsTableWidget(QWidget *parent) : TableWidget(parent, false)
{
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::AllEditTriggers);
}

void FileExtensionsTableWidget::setFileTypes(const QList<FileType> &types, const FileTypeMap &defaultMap)
{
    m_typeNames.clear();
    for (FileType type : types)
        m_typeNames.append(fileTypeName(type));
    // Sorting separates the combo positions from the order of the types passed in, so the loop
    // below finds the type for each position by name. Types named "B" and "A" end up as "A" at 0
    // and "B" at 1.
    std::sort(m_typeNames.begin(), m_typeNames.end());
    m_typeAtIndex.clear();
    for (int i = 0; i < m_typeNames.size(); ++i) {
        for (FileType type : types) {
            if (fileTypeName(type) == m_typeNames.at(i)) {
                m_typeAtIndex.insert(i, type);
                break;
            }
        }
    }
    m_defaultMap = defaultMap;
}

void FileExtensionsTableWidget::addTypeCombo(int row, int index, bool keepsNoType)
{
    QComboBox *combo = setComboCell(row, 1, m_typeNames, index);
    if (keepsNoType) {
        combo->setProperty(untouchedTypeProperty, static_cast<int>(FileType::NoType));
        // Connected after the combo has its starting index, so only a later change clears the
        // mark. An invalid QVariant removes the dynamic property, which is how extensions() tells
        // that a choice was made.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), combo,
                [combo] { combo->setProperty(untouchedTypeProperty, QVariant()); });
    }
}

void FileExtensionsTableWidget::setExtensions(const FileTypeMap &extensions)
{
    setColumnCount(2);
    setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Extension")));
    setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Default Type")));
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Dropping all rows first removes the old items and combos, so none of them survives into the
    // new content.
    setRowCount(0);
    setRowCount(extensions.size());
    int row = 0;
    for (auto it = extensions.constBegin(); it != extensions.constEnd(); ++it, ++row) {
        setItem(row, 0, new QTableWidgetItem(it.key()));
        addTypeCombo(row, indexOfFileType(it.value()), it.value() == FileType::NoType);
    }
}

bool FileExtensionsTableWidget::hasExtensionItem(int row) const
{
    return item(row, 0) != nullptr;
}

// Normalises what the user typed: ".CSV " becomes "csv". Both the duplicate check and the saved
// map use this form.
QString FileExtensionsTableWidget::extensionAt(int row) const
{
    const QTableWidgetItem *extension = item(row, 0);
    if (!extension)
        return QString();
    QString text = extension->text();
    text.remove(QLatin1Char('.'));
    return text.toLower().trimmed();
}

FileTypeMap FileExtensionsTableWidget::extensions() const
{
    FileTypeMap map;
    for (int row = 0; row < rowCount(); ++row) {
        if (!hasExtensionItem(row))
            continue;
        FileType type = FileType::DelimitedText;
        if (const auto *combo = qobject_cast<const QComboBox *>(cellWidget(row, 1))) {
            // The mark takes precedence over the combo's index, so a row without a type goes back
            // into the map as NoType.
            const QVariant untouched = combo->property(untouchedTypeProperty);
            if (untouched.isValid())
                type = static_cast<FileType>(untouched.toInt());
            else
                type = m_typeAtIndex.value(combo->currentIndex(), FileType::DelimitedText);
        }
        // For a repeated extension the later row would replace the earlier one.
        map.insert(extensionAt(row), type);
    }
    return map;
}

// Stops at the first repeat and sets the error only then. "csv" and ".CSV" count as the same
// extension.
bool FileExtensionsTableWidget::isValid(QString &error) const
{
    QSet<QString> seen;
    for (int row = 0; row < rowCount(); ++row) {
        if (!hasExtensionItem(row))
            continue;
        const QString extension = extensionAt(row);
        if (seen.contains(extension)) {
            error = tr("Extension '%1' appears more than once").arg(extension);
            return false;
        }
        seen.insert(extension);
    }
    return true;
}

// Returns -1 for a type that is not offered, which leaves the combo with no selection.
int FileExtensionsTableWidget::indexOfFileType(FileType type) const
{
    for (auto it = m_typeAtIndex.constBegin(); it != m_typeAtIndex.constEnd(); ++it) {
        if (it.value() == type)
            return it.key();
    }
    return -1;
}

// A new row starts with the first name in sorted order as its real type, without the mark for an
// untouched row.
void FileExtensionsTableWidget::onAdd()
{
    appendRow([this](int row) { addTypeCombo(row, 0, false); });
}

void FileExtensionsTableWidget::onDefault()
{
    setExtensions(m_defaultMap);
}
