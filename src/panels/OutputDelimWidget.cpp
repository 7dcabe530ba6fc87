/*
 * Offers a list of delimiters beside a one-character field that is visible only while Custom is
 * chosen. The constructor fills both controls before connecting them, so building the widget emits
 * nothing. Afterwards a new list entry and a typed character both end in delimChanged, and the
 * listener reads the two getters for the result.
 */
#include "panels/OutputDelimWidget.h"

#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/InterfaceHelpers.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>

OutputDelimWidget::OutputDelimWidget(QWidget *parent, Delimiter delimiter, QChar customChar) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("delimiterCombo"));
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (Delimiter entry : delimiters(false, true, true))
        m_combo->addItem(delimiterName(entry), int(entry));
    // An output never writes "Automatic": a stored Automatic shows the first entry, Comma.
    selectComboData(m_combo, int(delimiter));
    m_combo->setToolTip(tr("Choose the delimiter used to separate values in a row.\nChoose '%1' for a delimiter not "
                           "on the list.")
                            .arg(delimiterName(Delimiter::Custom)) +
                        tr("\nIf in doubt, choose Comma."));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Fixed);
    expanding.setHorizontalStretch(1);
    m_combo->setSizePolicy(expanding);
    installWheelFilter(m_combo);
    layout->addWidget(m_combo);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &OutputDelimWidget::onComboChanged);

    m_customEdit = new HighlightEmptyLineEdit(this);
    m_customEdit->setObjectName(QStringLiteral("customDelimiterEdit"));
    m_customEdit->setMaxLength(1);
    // With room for one character only, a key typed into a full field would otherwise do nothing.
    m_customEdit->setSelectAllOnKeyPress(true);
    m_customEdit->setText(customChar.isNull() ? QString() : QString(customChar));
    m_customEdit->setToolTip(tr("Set the custom delimiter."));
    m_customEdit->setMaximumWidth(3 * QFontMetrics(font()).horizontalAdvance(QLatin1Char('X')));
    layout->addWidget(m_customEdit);
    // textEdited reports typing but not setText, so filling the field from code does not count as
    // a change.
    connect(m_customEdit, &QLineEdit::textEdited, this, &OutputDelimWidget::delimChanged);
    // The constructor's parameter hides the method of the same name, so this-> is needed to ask
    // the combo for the entry it really shows.
    m_customEdit->setHidden(this->delimiter() != Delimiter::Custom);
}

Delimiter OutputDelimWidget::delimiter() const
{
    return delimiterFromInt(m_combo->currentData().toInt());
}

// The character is returned even while the field is hidden, so a caller has to check delimiter()
// first.
QChar OutputDelimWidget::customDelimiterChar() const
{
    const QString text = m_customEdit->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

void OutputDelimWidget::onComboChanged()
{
    // The field is shown or hidden before the signal, so listeners find the widget already in its
    // new state.
    m_customEdit->setHidden(delimiter() != Delimiter::Custom);
    emit delimChanged();
}
