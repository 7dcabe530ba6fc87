#pragma once

#include <QStringList>
#include <QWidget>

class ColumnComboBox;
class CompleterComboBox;
class QToolButton;

// Chooses one column: a drop-down list of names with sample values, and a filter button in front of
// it that swaps the list for a field in which typing part of a name narrows the choice.
class SingleColumnFilteredWidget : public QWidget
{
    Q_OBJECT

public:
    // narrow: the list takes the width it is given rather than that of its longest name.
    SingleColumnFilteredWidget(QWidget *parent, bool narrow);
    ~SingleColumnFilteredWidget() override;

    // Fills both lists without signalling. With one name more than samples, entry 0 is a "no column"
    // entry that the filter field does not offer.
    void setItems(const QStringList &names, const QStringList &samples, int currentIndex);
    int currentIndex() const;
    QString itemText(int index) const;
    int count() const;
    void setCurrentIndexOrFirst(int index);
    void setHighlightNoneSelected(bool highlight);
    void setComboToolTip(const QString &text);
    bool isPopupOpen() const;
    bool isComboPopupVisible() const;

    ColumnComboBox *comboBox() const { return m_combo; }
    // Made when filtering first starts: tables hold a chooser in every row.
    CompleterComboBox *filterComboBox();
    QToolButton *filterButton() const { return m_filterButton; }

signals:
    void currentIndexChanged(int index);

protected slots:
    void onCompleterFinished();
    void onToggled(bool on);

private:
    void endFiltering();
    void fillFilterCombo();

    QToolButton *m_filterButton = nullptr;
    ColumnComboBox *m_combo = nullptr;
    CompleterComboBox *m_filterCombo = nullptr;
    bool m_hasNoColumnEntry = true;
    QStringList m_names;
    QStringList m_samples;
};
