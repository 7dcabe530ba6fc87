#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPointer>

// The coloured title bar over a section of a side panel, with an optional border. The text is shown
// as plain text: titles carry item names, which are the user's own text. Callers set the colours
// again when the interface theme changes.
class HeaderLabel : public QLabel
{
    Q_OBJECT

public:
    // An invalid border colour means no border.
    HeaderLabel(const QString &text, const QColor &background, const QColor &textColor, const QColor &border,
                QWidget *parent = nullptr);
    ~HeaderLabel() override;

    void setColors(const QColor &background, const QColor &textColor, const QColor &border);
    void updateStyle();

    QColor backgroundColor() const { return m_background; }
    // A quarter of the height; 0 without a border colour.
    int borderWidth() const;

    // Long titles never force the panel wider than 250 pixels.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background;
    QColor m_textColor;
    QColor m_border;
};

// A header that opens and closes the widgets below it when clicked.
class CollapsibleHeaderLabel : public HeaderLabel
{
    Q_OBJECT

public:
    CollapsibleHeaderLabel(const QString &text, const QColor &background, const QColor &textColor,
                           const QColor &border, QWidget *parent = nullptr);
    ~CollapsibleHeaderLabel() override;

    // The widget is shown and hidden with the section; it is not owned.
    void addWidget(QWidget *widget);
    bool isOpen() const { return m_open; }

    // The side of the square chevron: the height less 2, rounded down to an even number.
    int chevronSize() const;
    // A "v" when open, a ">" when closed, grey to suit a light or a dark background.
    static QPixmap chevronPixmap(int size, bool open, bool lightBackground);

signals:
    // A click opened the section.
    void opened();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_open = true;
    QList<QPointer<QWidget>> m_widgets;
};
