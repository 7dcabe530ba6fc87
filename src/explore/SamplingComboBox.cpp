/*
 * Offers sample sizes for a table and turns the chosen one into row indexes. setRowCount must run
 * first, since it fills the entries, each carrying its size as item data, and sampledRows reads
 * that data. A user's choice goes to the settings as a position, not as a size, and the first fill
 * of another combo starts from it.
 */
#include "explore/SamplingComboBox.h"

#include "data/Conversion.h"
#include "data/SignalsBlocker.h"
#include "settings/Settings.h"
#include "widgets/UpdateBlocker.h"

SamplingComboBox::SamplingComboBox(QWidget *parent) : HighlightNotLastItemCombo(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SamplingComboBox::onSelectionChanged);
}

void SamplingComboBox::setRowCount(int rowCount)
{
    m_rowCount = rowCount;
    // Has to come before clear(): otherwise the index changes made while rebuilding would reach
    // onSelectionChanged and overwrite the stored position.
    SignalsBlocker blocker;
    blocker.add(this);
    UpdateBlocker updates(this);

    // Read before clear() resets the index. Only the first fill asks the settings; later ones keep
    // the combo's own position.
    int position = count() > 0 ? currentIndex() : Settings::current()->sampleComboIndex();
    clear();
    static const int candidates[] = {1000, 10000, 100000, 1000000, 10000000};
    for (int candidate : candidates) {
        // Strictly less, so a size equal to the table is not listed beside "All". A table of 50000
        // rows gets 1000, 10000 and All, and a stored position of 4 is cut to 2 below.
        if (candidate < rowCount)
            addItem(tr("%1 rows").arg(formatInteger(candidate, true)), candidate);
    }
    addItem(tr("All %1 rows").arg(formatInteger(rowCount, true)), rowCount);

    if (position < 0)
        position = 0;
    if (position >= count())
        position = count() - 1;
    setCurrentIndex(position);
    setEnabled(count() > 1);
}

QList<RowIndex> SamplingComboBox::sampledRows() const
{
    const int k = currentIndex() < 0 ? 0 : currentData().toInt();
    return sampleRows(m_rowCount, k);
}

QList<RowIndex> SamplingComboBox::sampleRows(int rowCount, int sampleSize)
{
    QList<RowIndex> rows;
    if (sampleSize <= 0)
        return rows;
    rows.reserve(std::min(sampleSize, rowCount));
    if (sampleSize == rowCount) {
        for (int row = 0; row < rowCount; ++row)
            rows.append(RowIndex(row));
        return rows;
    }
    const double n = double(rowCount);
    const double divisor = double(sampleSize) + 1.0;
    // Splits the table into sampleSize + 1 equal parts and takes the rows at the inner borders: 4
    // of 10 rows gives 2, 4, 6, 8. The product is formed in double because it can exceed an int.
    // Sizes above rowCount would repeat rows.
    for (int i = 1; i <= sampleSize; ++i)
        rows.append(RowIndex(int(n * double(i) / divisor)));
    return rows;
}

void SamplingComboBox::onSelectionChanged()
{
    Settings::current()->setSampleComboIndex(currentIndex());
}
