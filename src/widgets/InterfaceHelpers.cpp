// Helpers every window shares: message boxes with plain texts, the theme and its icons and
// colours, file dialogs and their suffixes, the clipboard's CSV, locale names, remembered window
// geometries, combo and table helpers, and the painting of centred messages and warning frames.
#include "widgets/InterfaceHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "data/ColorText.h"
#include "data/PathUtils.h"
#include "settings/AppContext.h"
#include "settings/Settings.h"
#include "widgets/MouseWheelEventFilter.h"
#include "widgets/ThemedIcons.h"

QWidget *mainWindow()
{
    return AppContext::current()->mainWindow();
}

namespace {

// The texts of these boxes carry paths, names and cell values: shown as plain text, so that one
// that looks like markup reads as it is.
QMessageBox::StandardButton showBox(QMessageBox::Icon icon, QWidget *parent, const QString &text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, QStringLiteral("Mirovane"), text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // A box that ends with -1 is reported as Cancel, even when Cancel was not among the buttons
    // offered. Otherwise the answer is taken from the button that was clicked.
    if (box.exec() == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

} // namespace

QMessageBox::StandardButton showCriticalBox(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    return showBox(QMessageBox::Critical, parent, text, buttons, defaultButton);
}

QMessageBox::StandardButton showWarningBox(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
{
    return showBox(QMessageBox::Warning, parent, text, buttons, defaultButton);
}

QMessageBox::StandardButton showInformationBox(QWidget *parent, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return showBox(QMessageBox::Information, parent, text, buttons, defaultButton);
}

UiTheme uiTheme()
{
    const UiTheme stored = Settings::current()->uiTheme();
    // Any other stored value means following the system. The result is therefore either Light or
    // Dark, and callers can test for Dark alone.
    if (stored == UiTheme::Light || stored == UiTheme::Dark)
        return stored;
    return systemUsesDarkTheme() ? UiTheme::Dark : UiTheme::Light;
}

QString themedIconPath(const QString &name)
{
    return QStringLiteral(":/icons/%1/%2")
        .arg(uiTheme() == UiTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light"), name);
}

QPixmap themedPixmap(const QString &name)
{
    return QPixmap(themedIconPath(name));
}

QIcon themedIcon(const QString &name)
{
    const QPixmap pixmap = themedPixmap(name);
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    // In the dark theme the disabled look is the pixmap under a dark layer of about half opacity
    // (128 of 255). In the light theme no disabled pixmap is added, and Qt derives one from the
    // normal one. A null pixmap is left out because it cannot be painted on.
    if (uiTheme() == UiTheme::Dark && !pixmap.isNull()) {
        QPixmap dimmed = pixmap;
        QPainter painter(&dimmed);
        painter.fillRect(dimmed.rect(), QColor(48, 47, 47, 128));
        // Painting has to end before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(dimmed, QIcon::Disabled, QIcon::Off);
    }
    return icon;
}

QColor contrastingTextColor(const QColor &background, bool grey)
{
    // Light text goes on dark backgrounds and dark text on light ones; grey asks for a softer
    // shade of the same choice.
    if (!isLightColor(background))
        return grey ? QColor(208, 208, 208) : QColor(Qt::white);
    return grey ? QColor(64, 64, 64) : QColor(Qt::black);
}

QColor paletteTextColor(const QPalette &palette)
{
    // The palette's current colour group decides, so a disabled or inactive palette can give
    // another shade than an active one.
    return palette.color(palette.currentColorGroup(), QPalette::Text);
}

QColor paletteMidColor(const QPalette &palette)
{
    return palette.color(palette.currentColorGroup(), QPalette::Mid);
}

QColor paletteBrightTextColor(const QPalette &palette)
{
    return palette.color(palette.currentColorGroup(), QPalette::BrightText);
}

QColor highlightColor()
{
    const QWidget *window = mainWindow();
    // Without a main window the application's palette is used. The Active group is named
    // explicitly, so the colour does not change when the window loses the focus.
    const QPalette palette = window ? window->palette() : QApplication::palette();
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QFileDialog::Options fileDialogOptions(QFileDialog::Options options)
{
    // The flag is added to the caller's options, which stay as they are otherwise.
    if (!Settings::current()->useNativeFileDialogs())
        options |= QFileDialog::DontUseNativeDialog;
    return options;
}

QString appendFilterSuffix(const QString &path, const QString &selectedFilter)
{
    // An empty path, as after a cancelled dialog, stays empty, and a suffix the user typed is kept
    // even if the filter names another.
    if (path.isEmpty() || !fileSuffixLower(path).isEmpty())
        return path;
    // Takes the suffix out of a filter such as "CSV files (*.csv)", so "report" becomes
    // "report.csv". A filter ending in "(*)" does not match, and the path is returned unchanged.
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.(.*)\\)"));
    const QRegularExpressionMatch match = pattern.match(selectedFilter);
    if (!match.hasMatch() || match.captured(1).isEmpty())
        return path;
    QString result = path;
    // A path that already ends in a dot gets no second one.
    if (!result.endsWith(QLatin1Char('.')))
        result.append(QLatin1Char('.'));
    return result + match.captured(1);
}

QString askSaveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filters,
                        QString *selectedFilter)
{
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, folder, filters, selectedFilter,
                                                        fileDialogOptions());
    const QString path = QDir::toNativeSeparators(chosen);
    // Pending events, such as repaints of the area the dialog covered, are handled before the
    // caller goes on. Slots and timers can therefore run inside this call.
    QCoreApplication::processEvents();
    return appendFilterSuffix(path, selectedFilter ? *selectedFilter : QString());
}

QString fileDialogFilterFor(const QString &path, const QString &filters)
{
    // The parentheses are part of the search: "data.CSV" looks for "(*.csv)", which an entry
    // listing several patterns does not contain. The first entry that matches is returned, or a
    // null string if there is none.
    const QString wanted = QStringLiteral("(*.%1)").arg(fileSuffixLower(path));
    const QStringList entries = filters.split(QStringLiteral(";;"));
    for (const QString &entry : entries) {
        if (entry.contains(wanted, Qt::CaseInsensitive))
            return entry;
    }
    return QString();
}

QString clipboardCsvText(const QMimeData *data)
{
    if (!data)
        return QString();
    static const QString windowsCsv = QStringLiteral("application/x-qt-windows-mime;value=\"Csv\"");
    static const QString textCsv = QStringLiteral("text/csv");
    // The Windows format is tried before text/csv, and the first one present decides: even if its
    // data is empty, the plain text is not consulted.
    for (const QString &format : {windowsCsv, textCsv}) {
        if (data->hasFormat(format)) {
            QByteArray bytes = data->data(format);
            // The data may carry a terminating zero and bytes after it; everything from the first
            // zero on is cut off before decoding.
            const int zero = bytes.indexOf('\0');
            if (zero >= 0)
                bytes.truncate(zero);
            return QString::fromUtf8(bytes);
        }
    }
    if (data->hasText())
        return data->text();
    return QString();
}

QMap<QString, QLocale::Country> localeCountryNames(QLocale::Language language)
{
    QMap<QString, QLocale::Country> countries;
    const QList<QLocale> locales = QLocale::matchingLocales(language, QLocale::AnyScript, QLocale::AnyCountry);
    for (const QLocale &locale : locales) {
        const QString name = QLocale::countryToString(locale.country());
        // Several locales can share a country, for example with different scripts, so a name is
        // entered once. The map keeps its keys sorted, which gives callers the countries in order
        // of name.
        if (!countries.contains(name))
            countries.insert(name, locale.country());
    }
    return countries;
}

QMap<QString, QLocale::Language> localeLanguageNames()
{
    QMap<QString, QLocale::Language> languages;
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
    for (const QLocale &locale : locales) {
        const QString name = QLocale::languageToString(locale.language());
        // A language spoken in many countries comes up once per locale; the first one settles the
        // entry.
        if (!languages.contains(name))
            languages.insert(name, locale.language());
    }
    return languages;
}

QString localeDisplayName(const QLocale &locale)
{
    return QStringLiteral("%1/%2").arg(QLocale::languageToString(locale.language()),
                                       QLocale::countryToString(locale.country()));
}

void saveWidgetGeometry(QWidget *widget, const QString &key)
{
    if (!widget)
        return;
    Settings::current()->setValue(key, widget->saveGeometry());
}

void restoreWidgetGeometry(QWidget *widget, const QString &key, bool adjustWhenMissing)
{
    if (!widget)
        return;
    const QVariant stored = Settings::current()->value(key);
    // With nothing stored the widget takes its natural size, and the screen check below is
    // skipped.
    if (adjustWhenMissing && stored.toString().isEmpty()) {
        widget->adjustSize();
        return;
    }
    // If adjustWhenMissing is false, a missing value arrives here as an empty array, which
    // restoreGeometry() refuses, leaving the geometry as it was.
    widget->restoreGeometry(stored.toByteArray());

    const QScreen *screen = widget->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // A stored geometry may come from a larger or a since removed screen. One that lies wholly
    // within the available area is kept.
    if (available.contains(widget->geometry()))
        return;
    // Otherwise the widget is limited to 95 percent of the area and centred: on 1000 x 800 it
    // becomes at most 950 x 760, and at that size it sits 25 from the left and 20 from the top.
    // The maximum size stays in force afterwards.
    widget->setMaximumSize(int(available.width() * 0.95), int(available.height() * 0.95));
    widget->resize(widget->size().boundedTo(widget->maximumSize()));
    const int left = available.left() + (available.width() - widget->width()) / 2;
    const int top = available.top() + (available.height() - widget->height()) / 2;
    widget->move(left, top);
}

int selectComboData(QComboBox *combo, const QVariant &value)
{
    if (!combo || combo->count() == 0)
        return -1;
    for (int i = 0; i < combo->count(); ++i) {
        // The first entry with an equal value wins.
        if (combo->itemData(i, Qt::UserRole) == value) {
            combo->setCurrentIndex(i);
            return combo->currentIndex();
        }
    }
    // An unknown value still selects the first entry, but the result is -1, so the caller can tell
    // this from a real match at index 0. Changing the index emits the combo's signals unless they
    // are blocked.
    combo->setCurrentIndex(0);
    return -1;
}

void detachChildSignals(QWidget *widget)
{
    // The search covers children at every depth. Just their connections to this widget are cut;
    // those to other receivers remain.
    const QList<QObject *> children = widget->findChildren<QObject *>();
    for (QObject *child : children)
        child->disconnect(widget);
}

void installWheelFilter(QWidget *widget)
{
    if (!widget)
        return;
    // Strong focus is gained by tabbing or clicking but not by turning the wheel, so scrolling
    // past the widget does not give it the focus.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(new MouseWheelEventFilter(widget));
}

void resizeTableColumnsToText(QTableWidget *table, int maxRows)
{
    if (!table || table->columnCount() == 0)
        return;
    const QFontMetrics metrics(table->font());
    // At most maxRows rows are measured, which bounds the work for long tables; wider texts
    // further down do not count.
    const int rows = qMin(maxRows, table->rowCount());
    const auto widthOf = [&metrics](const QString &text) {
        // Adds 16 pixels and then a tenth: a text 84 pixels wide needs 110.
        return int((metrics.horizontalAdvance(text) + 16) * 1.1);
    };
    for (int column = 0; column < table->columnCount(); ++column) {
        int width = 30;
        if (const QTableWidgetItem *header = table->horizontalHeaderItem(column))
            width = qMax(width, widthOf(header->text()));
        for (int row = 0; row < rows; ++row) {
            if (const QTableWidgetItem *item = table->item(row, column))
                width = qMax(width, widthOf(item->text()));
        }
        // Widths end up between 30 and 300, so one long text cannot take over the table.
        table->horizontalHeader()->resizeSection(column, qMin(width, 300));
    }
}

QFont messageFontFor(const QWidget *widget)
{
    QFont font = widget ? widget->font() : QFont();
    // A font sized in pixels reports a point size of -1 and so is set to 12 points as well.
    if (font.pointSize() < 12)
        font.setPointSize(12);
    return font;
}

void paintCenteredMessage(QWidget *widget, const QString &text, bool withBubble)
{
    if (!widget || text.isEmpty())
        return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.resetTransform();
    const QFont font = messageFontFor(widget);
    painter.setFont(font);
    const QRect rect = widget->rect();
    if (withBubble) {
        const QFontMetrics metrics(font);
        const int textWidth = metrics.horizontalAdvance(text);
        const int lineHeight = metrics.height();
        // The bubble is measured for the text on a single line. With a line height of 15 and a
        // text 100 wide it is 106 x 21, with corners of radius 7.
        const int bubbleWidth = int(0.4 * lineHeight + textWidth);
        const int bubbleHeight = int(1.4 * lineHeight);
        const QPoint centre = rect.center();
        const QRect bubble(centre.x() - bubbleWidth / 2, centre.y() - bubbleHeight / 2, bubbleWidth, bubbleHeight);
        QColor fill(Qt::lightGray);
        fill.setAlpha(200);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(bubble, bubbleHeight / 3, bubbleHeight / 3);
    }
    painter.setPen(QColor(Qt::darkGray));
    // Leaves a tenth of the widget free on each side; the text wraps within the rest.
    const QRect textRect = rect.adjusted(int(0.1 * rect.width()), int(0.1 * rect.height()),
                                         -int(0.1 * rect.width()), -int(0.1 * rect.height()));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text);
}

bool setWarningTextColor(QWidget *widget, const QString &typeName, bool on)
{
    // Switching the colour off sets an empty style sheet, so a style sheet that the widget got
    // elsewhere is lost.
    const QString wanted =
        on ? QStringLiteral("%1{ color: %2; }").arg(typeName, QColor(0xfc, 0x33, 0x00).name()) : QString();
    // Setting a style sheet restyles and repaints the widget. Callers may call this from a paint
    // event, where setting an unchanged one would cause paint after paint.
    if (widget->styleSheet() == wanted)
        return false;
    widget->setStyleSheet(wanted);
    return true;
}

void paintWarningFrame(QWidget *widget)
{
    if (!widget)
        return;
    QPainter painter(widget);
    QPen pen(QColor(QStringLiteral("#fc3300")), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(widget->rect().adjusted(2, 2, -2, -2));
}

void paintViewportWarningFrame(QWidget *viewport)
{
    if (!viewport)
        return;
    QPainter painter(viewport);
    painter.setPen(QPen(QColor(0xfc, 0x33, 0x00), 1));
    painter.setBrush(Qt::NoBrush);
    // drawRect() with a pen one pixel wide reaches one pixel beyond the rectangle's width and
    // height. Taking 2 off at the right and bottom therefore matches the 1 at the left and top: in
    // a viewport 100 wide, the lines fall on columns 1 and 98.
    painter.drawRect(viewport->rect().adjusted(1, 1, -2, -2));
}

QVBoxLayout *editorColumnLayout(QWidget *editor)
{
    // Passing the editor to the constructor installs the layout on it, so the editor must not have
    // a layout yet.
    auto *layout = new QVBoxLayout(editor);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    return layout;
}

QToolButton *addRowButton(QWidget *parent, QBoxLayout *row, const QString &iconName, const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    setThemedIcon(button, iconName);
    button->setToolTip(toolTip);
    row->addWidget(button);
    return button;
}

int screenAvailableHeight(const QWidget *widget)
{
    if (!widget)
        return 0;
    const QScreen *screen = widget->screen();
    // 0 stands for an unknown height, both without a widget and without a screen, so callers must
    // not use it as a limit unchecked.
    return screen ? screen->availableGeometry().height() : 0;
}

int widgetSizeHintHeight(const QWidget *widget)
{
    return widget ? widget->sizeHint().height() : 0;
}

bool isUserInteraction(const QEvent *event)
{
    // Wheel turns and mouse moves do not count. The second press of a double click arrives as its
    // own event type and does not count either, though its release does.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
        return true;
    default:
        return false;
    }
}
