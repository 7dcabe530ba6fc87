#pragma once

#include "settings/IoOptions.h"

#include <QWidget>

class HighlightEmptyLineEdit;
class QComboBox;

// The delimiter chooser of the output panel: the delimiters an output can write (no Automatic) and a
// one-character field for a custom one, shown only while Custom is chosen.
class OutputDelimWidget : public QWidget
{
    Q_OBJECT

public:
    OutputDelimWidget(QWidget *parent, Delimiter delimiter, QChar customChar);

    Delimiter delimiter() const;
    // The null character while the field is empty.
    QChar customDelimiterChar() const;

    QComboBox *combo() const { return m_combo; }
    HighlightEmptyLineEdit *customEdit() const { return m_customEdit; }

signals:
    // The entry changed, or a key was typed into the custom field.
    void delimChanged();

public slots:
    void onComboChanged();

private:
    QComboBox *m_combo = nullptr;
    HighlightEmptyLineEdit *m_customEdit = nullptr;
};
