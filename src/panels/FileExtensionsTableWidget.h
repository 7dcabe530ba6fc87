#pragma once

#include <QList>
#include <QMap>
#include <QStringList>

#include "settings/FileType.h"
#include "widgets/TableWidget.h"

// The table of file extensions and their default types, for inputs or for outputs, in the
// preferences. Extensions are cleaned as they are read: dots and surrounding blanks go, letters
// become lower case. A row added but never given an extension is left out.
class FileExtensionsTableWidget : public TableWidget
{
    Q_OBJECT

public:
    explicit FileExtensionsTableWidget(QWidget *parent = nullptr);

    // The types the combos offer, and the map that Default restores.
    void setFileTypes(const QList<FileType> &types, const FileTypeMap &defaultMap);
    void setExtensions(const FileTypeMap &extensions);
    // A later row with the same extension wins. A row that had no type keeps none until the user
    // picks one.
    FileTypeMap extensions() const;
    // False, with "Extension '%1' appears more than once" in error, when an extension repeats.
    bool isValid(QString &error) const;
    // The cleaned extension of a row; empty when the row has none.
    QString extensionAt(int row) const;
    // The combo position of a type; -1 when it is not offered.
    int indexOfFileType(FileType type) const;
    QStringList typeNames() const { return m_typeNames; }

public slots:
    void onAdd();
    void onDefault();

private:
    bool hasExtensionItem(int row) const;
    void addTypeCombo(int row, int index, bool keepsNoType);

    QStringList m_typeNames;
    QMap<int, FileType> m_typeAtIndex;
    FileTypeMap m_defaultMap;
};
