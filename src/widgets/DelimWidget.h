#pragma once

#include "settings/IoOptions.h"

#include <QChar>
#include <QWidget>

class HighlightEmptyLineEdit;
class QComboBox;

// The delimiter of delimited text: a combo of the known delimiters and, while Custom is chosen, a
// one-character field for the user's own. Inputs offer Automatic as well; outputs must name one.
class DelimWidget : public QWidget
{
    Q_OBJECT

public:
    DelimWidget(QWidget *parent, Delimiter delimiter, QChar customChar, bool withAutomatic);

    Delimiter delimiter() const;
    // The null character while the custom field is empty.
    QChar customDelimiterChar() const;

    QComboBox *combo() const { return m_combo; }
    HighlightEmptyLineEdit *customEdit() const { return m_customEdit; }

signals:
    void delimChanged();

private slots:
    void onComboChanged();

private:
    QComboBox *m_combo = nullptr;
    HighlightEmptyLineEdit *m_customEdit = nullptr;
};
