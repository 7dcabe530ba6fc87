/*
 * Fills a combo with delimiters, keeping each one's integer value as item data, and puts a
 * one-character field beside it that shows only for Custom. A new combo choice first updates that
 * field's visibility and then emits delimChanged; typing in the field emits it directly. Both
 * getters read the controls at the time of the call, so no second copy of the choice has to be
 * kept in step.
 */
#include "widgets/DelimWidget.h"

#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/InterfaceHelpers.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>

DelimWidget::DelimWidget(QWidget *parent, Delimiter delimiter, QChar customChar, bool withAutomatic)
    : QWidget(parent)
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
    for (Delimiter entry : delimiters(withAutomatic, true, true))
        m_combo->addItem(delimiterName(entry), int(entry));
    // Selected before currentIndexChanged is connected, so building the widget emits nothing. A
    // delimiter that is not in the list leaves the first entry current.
    selectComboData(m_combo, int(delimiter));
    QString tip = tr("Choose the delimiter used to separate values in a row.\nChoose '%1' for a delimiter not on the list.")
                      .arg(delimiterName(Delimiter::Custom));
    tip += withAutomatic ? tr("\n'Automatic' makes an intelligent guess.") : tr("\nIf in doubt, choose Comma.");
    m_combo->setToolTip(tip);
    QSizePolicy comboPolicy(QSizePolicy::Expanding, m_combo->sizePolicy().verticalPolicy());
    comboPolicy.setHorizontalStretch(1);
    m_combo->setSizePolicy(comboPolicy);
    installWheelFilter(m_combo);
    layout->addWidget(m_combo);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DelimWidget::onComboChanged);

    m_customEdit = new HighlightEmptyLineEdit(this);
    m_customEdit->setObjectName(QStringLiteral("customDelimiterEdit"));
    m_customEdit->setMaxLength(1);
    // One character: a key press replaces it rather than being refused by the length limit.
    m_customEdit->setSelectAllOnKeyPress(true);
    if (!customChar.isNull())
        m_customEdit->setText(QString(customChar));
    m_customEdit->setToolTip(tr("Set the custom delimiter."));
    m_customEdit->setMaximumWidth(3 * QFontMetrics(font()).horizontalAdvance(QLatin1Char('X')));
    layout->addWidget(m_customEdit);
    // textEdited leaves out setText(), so a character set by code does not emit delimChanged.
    connect(m_customEdit, &QLineEdit::textEdited, this, &DelimWidget::delimChanged);
    // Read back from the combo, not from the constructor's parameter of the same name, because the
    // selection may have fallen back to another entry.
    m_customEdit->setVisible(this->delimiter() == Delimiter::Custom);
}

Delimiter DelimWidget::delimiter() const
{
    return delimiterFromInt(m_combo->currentData().toInt());
}

QChar DelimWidget::customDelimiterChar() const
{
    const QString text = m_customEdit->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

void DelimWidget::onComboChanged()
{
    m_customEdit->setVisible(delimiter() == Delimiter::Custom);
    emit delimChanged();
}
