// Workbook: loading and saving the book in either format, its sheets (loaded when first asked for,
// or handed to a taker row by row), formats and fonts, serial dates in the 1900 and 1904 systems,
// and the book's texts, held as its own or in a table's store.
#include "io/workbook/Workbook.h"

#include "data/CellView.h"
#include "data/CompactCells.h"
#include "data/ReadTable.h"

#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"
#include "io/workbook/XlsKeep.h"
#include "io/workbook/XlsReader.h"
#include "io/workbook/XlsWriter.h"
#include "io/workbook/XlsxPackage.h"
#include "io/workbook/XlsxWriter.h"

#include <QDate>
#include <QFileInfo>

#include <cmath>
#include <new>

namespace {

constexpr qint64 MsecPerDay = 86400000;
// Day 1 of the 1900 system is 1 January 1900; from 1 March 1900 on, serials count one day more
// because the format keeps a 29 February 1900 that never was.
const QDate Epoch1900(1899, 12, 31);
// One day earlier than Epoch1900, which leaves serial 60 free: 28 February 1900 counts 59 from
// Epoch1900, and 1 March counts 61 from here.
const QDate Epoch1900Late(1899, 12, 30);
// Itself serial 0, so the 1904 system has no gap and needs no second epoch.
const QDate Epoch1904(1904, 1, 1);
const QDate FirstMarch1900(1900, 3, 1);
constexpr double MaxSerial = 2958465.0; // 31 December 9999

} // namespace

Workbook::Workbook(FileFormat format)
    : m_fileFormat(format)
{
    clear();
}

Workbook::~Workbook() = default;

// Brings the book back to an empty one of the same format. The text store is left in place, so one
// set before load() still receives the texts read.
void Workbook::clear()
{
    m_sheets.clear();
    m_formats.clear();
    m_fonts.clear();
    m_formatIndex.clear();
    m_fontIndex.clear();
    m_texts.clear();
    m_textIndex.clear();
    // An index of no texts is complete, so nothing has to be rebuilt.
    m_textIndexBuilt = true;
    std::vector<quint32>().swap(m_textSlots);
    m_date1904 = false;
    m_error.clear();
    m_warnings.clear();
    m_saveRefusal.clear();
    m_damage.clear();
    m_package.reset();
    m_xls.reset();
    // save() and savedForm() use the package of an Xlsx book without a null check, so one has to
    // exist from here on.
    if (m_fileFormat == Xlsx) {
        m_package = std::make_unique<XlsxPackage>(this);
        m_package->initEmpty();
    }
    createDefaultStyles();
    // Creating the default styles sets this flag, so it is reset last: a fresh book does not count
    // as changed.
    m_stylesChanged = false;
}

// Fills only the list that is empty, so fonts or formats already read stay. The font comes first
// because createFormat() gives a format without a font the first one of the book.
void Workbook::createDefaultStyles()
{
    if (m_fonts.empty()) {
        WorkbookFont *font = createFont();
        if (m_fileFormat == Xls) {
            font->setName(QStringLiteral("Arial"));
            font->setSize(10.0);
            font->setFamily(0);
        } else {
            font->setScheme(QStringLiteral("minor"));
        }
    }
    if (m_formats.empty())
        createFormat();
}

void Workbook::setError(const QString &text)
{
    m_error = text.toUtf8();
}

// A text already listed is not added again, so the same warning from many cells appears once.
void Workbook::addWarning(const QString &text)
{
    if (!m_warnings.contains(text))
        m_warnings.append(text);
}

bool Workbook::load(const QString &path)
{
    clear();
    // clear() has just made the default font and format. They are dropped again so that the styles
    // read from the file start at index 0.
    m_formats.clear();
    m_fonts.clear();
    m_formatIndex.clear();
    m_fontIndex.clear();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        // Restores the default styles dropped above. The error is set afterwards because clear()
        // empties it.
        clear();
        setError(QStringLiteral("The file '%1' does not exist").arg(path));
        return false;
    }
    bool ok = false;
    try {
        if (m_fileFormat == Xlsx) {
            m_package = std::make_unique<XlsxPackage>(this);
            ok = m_package->load(path);
        } else {
            XlsReader reader(this);
            ok = reader.load(path);
        }
    } catch (const std::bad_alloc &) {
        setError(QStringLiteral("The workbook is too big to read"));
        ok = false;
    }
    if (!ok) {
        // Copied before clear() wipes it. After a failed load the book is empty but usable, and
        // holds nothing of what was partly read.
        const QByteArray error = m_error.isEmpty() ? QByteArray("The file is not a workbook") : m_error;
        clear();
        m_error = error;
        return false;
    }
    if (m_formats.empty() || m_fonts.empty())
        createDefaultStyles();
    m_stylesChanged = false;
    // Errors noted on the way to a successful load are dropped, while warnings stay.
    m_error.clear();
    return true;
}

// Refuses, before any writer runs, a book that cannot be written back whole. The refusal and
// damage texts are beginnings of sentences that the messages here complete.
bool Workbook::save(const QString &path)
{
    m_error.clear();
    // With a store, m_texts stays empty and the texts are known only by their slots in that store.
    if (m_textStore) {
        setError(QStringLiteral("A workbook read into a table cannot be saved"));
        return false;
    }
    if (!m_saveRefusal.isEmpty()) {
        setError(QStringLiteral("%1, and only what it holds could be read: it is not written over").arg(m_saveRefusal));
        return false;
    }
    if (!m_damage.isEmpty()) {
        setError(QStringLiteral("%1, and it is not written over").arg(m_damage));
        return false;
    }
    try {
        if (m_fileFormat == Xlsx)
            return m_package->save(path);
        XlsWriter writer(this);
        return writer.save(path);
    } catch (const std::bad_alloc &) {
        setError(QStringLiteral("The workbook is too big to write"));
        return false;
    }
}

int Workbook::sheetCount() const
{
    return int(m_sheets.size());
}

// Loads a sheet at most once. The index must be in range, which sheetAt() checks before it calls.
bool Workbook::ensureSheetLoaded(int index)
{
    SheetEntry &entry = m_sheets[size_t(index)];
    if (entry.sheet)
        return true;
    if (entry.loaded) {
        if (!entry.unreadable.isEmpty())
            setError(entry.unreadable);
        return false; // failed before; the error is kept
    }
    // Set before the attempt, so a sheet that fails is not tried again on the next request.
    entry.loaded = true;
    // Only an Xlsx package loads sheets on demand; an Xls entry that has no sheet by now gets
    // none.
    if (m_fileFormat == Xlsx && m_package)
        return m_package->loadSheet(index);
    return false;
}

// Null for an index out of range, a sheet of another kind or one that cannot be loaded. For the
// latter two the entry's reason, when it has one, becomes the book's error.
Worksheet *Workbook::sheetAt(int index)
{
    if (index < 0 || size_t(index) >= m_sheets.size())
        return nullptr;
    if (m_sheets[size_t(index)].kind != WorksheetKind) {
        if (!m_sheets[size_t(index)].unreadable.isEmpty())
            setError(m_sheets[size_t(index)].unreadable);
        return nullptr;
    }
    if (!ensureSheetLoaded(index))
        return nullptr;
    SheetEntry &entry = m_sheets[size_t(index)];
    for (const QString &warning : qAsConst(entry.warnings))
        addWarning(warning);
    // Handed over to the book with the sheet, so later requests have none left to pass on.
    entry.warnings.clear();
    return entry.sheet.get();
}

Worksheet *Workbook::sheetAt(int index, Worksheet::RowTaker *taker)
{
    // Set only for the length of the call, for a load started by it. A sheet already loaded is
    // returned without loading, so the taker has to come with the first request.
    m_rowTaker = taker;
    Worksheet *sheet = sheetAt(index);
    m_rowTaker = nullptr;
    // The sheet stays in the book after the call, so it must not keep a pointer to a taker that
    // may be gone by then.
    if (sheet)
        sheet->m_taker = nullptr;
    return sheet;
}

// The other kind counts only when the sheet is not a chart sheet. A chart sheet named Sales gives
// "'Sales' is a chart sheet, which is not read".
QString Workbook::notReadReason(const QString &name, SheetKind kind, OtherKind other)
{
    // A sheet of no name (a chart a document holds) is the sheet.
    const QString sheet = name.isEmpty() ? QStringLiteral("The sheet") : QStringLiteral("'%1'").arg(name);
    if (kind != ChartSheetKind && other == UnknownSheet)
        return QStringLiteral("%1 is not a worksheet, and is not read").arg(sheet);
    // Whatever is neither a chart nor a macro sheet is called a dialog sheet here, so a new
    // OtherKind value needs a branch of its own.
    const QString what = kind == ChartSheetKind ? QStringLiteral("a chart sheet")
                         : other == MacroSheet  ? QStringLiteral("a macro sheet")
                                                : QStringLiteral("a dialog sheet");
    return QStringLiteral("%1 is %2, which is not read").arg(sheet, what);
}

Workbook::SheetKind Workbook::sheetKind(int index) const
{
    if (index < 0 || size_t(index) >= m_sheets.size())
        return OtherSheetKind;
    return m_sheets[size_t(index)].kind;
}

QString Workbook::sheetName(int index) const
{
    if (index < 0 || size_t(index) >= m_sheets.size())
        return QString();
    return m_sheets[size_t(index)].name;
}

bool Workbook::isValidSheetName(const QString &name)
{
    if (name.isEmpty() || name.size() > 31)
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char('*') || c == QLatin1Char('?')
            || c == QLatin1Char(':') || c == QLatin1Char('[') || c == QLatin1Char(']') || c.unicode() < 0x20)
            return false;
    }
    // An apostrophe is refused only at either end: "Q1's" passes, "'Q1" does not.
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    return name.compare(QLatin1String("history"), Qt::CaseInsensitive) != 0;
}

Worksheet *Workbook::appendSheet(const QString &name)
{
    if (!isValidSheetName(name)) {
        setError(QStringLiteral("'%1' is not a valid sheet name").arg(name));
        return nullptr;
    }
    // Names are compared without regard to case, so "Data" and "DATA" cannot both exist.
    for (const SheetEntry &entry : m_sheets) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            setError(QStringLiteral("A sheet named '%1' already exists").arg(name));
            return nullptr;
        }
    }
    const int limit = m_fileFormat == Xls ? 255 : 4096;
    if (int(m_sheets.size()) >= limit) {
        setError(QStringLiteral("The workbook cannot hold more sheets"));
        return nullptr;
    }
    SheetEntry entry;
    entry.name = name;
    entry.kind = WorksheetKind;
    entry.loaded = true;
    entry.sheet = std::make_unique<Worksheet>(this, name);
    entry.sheet->m_changed = true;
    if (m_fileFormat == Xls)
        entry.sheet->m_defaultColumnWidth = 8.43;
    m_sheets.push_back(std::move(entry));
    // The sheet is held by pointer, so this address stays valid when m_sheets grows, until the
    // book is cleared.
    return m_sheets.back().sheet.get();
}

// Without a font to copy, the new one starts as a copy of the book's first font, if there is one.
WorkbookFont *Workbook::createFont(const WorkbookFont *copyOf)
{
    auto font = std::make_unique<WorkbookFont>();
    if (copyOf)
        font->copyFrom(*copyOf);
    else if (!m_fonts.empty())
        font->copyFrom(*m_fonts.front());
    WorkbookFont *result = font.get();
    // The size before the push is the position the font is about to take, so the insert has to
    // come first.
    m_fontIndex.insert(result, int(m_fonts.size()));
    m_fonts.push_back(std::move(font));
    m_stylesChanged = true;
    return result;
}

WorkbookFormat *Workbook::createFormat(const WorkbookFormat *copyOf)
{
    auto format = std::make_unique<WorkbookFormat>(copyOf ? adopted(*copyOf) : adopted(WorkbookFormat()));
    WorkbookFormat *result = format.get();
    m_formatIndex.insert(result, int(m_formats.size()));
    m_formats.push_back(std::move(format));
    m_stylesChanged = true;
    return result;
}

// Returns a copy that refers only to a font of this book. A format whose font is already the
// book's own comes back unchanged.
WorkbookFormat Workbook::adopted(const WorkbookFormat &format)
{
    WorkbookFormat copy = format;
    WorkbookFont *font = format.font();
    // Fonts are looked up by address, so an equal font held by another book counts as foreign.
    if (font && fontIndex(font) < 0) {
        // A format of another book: its font comes along, and its named style, which is that
        // book's, becomes "Normal".
        copy.setFont(findOrAddFont(*font));
        copy.setStyleXfId(0);
    } else if (!font) {
        copy.setFont(m_fonts.empty() ? nullptr : m_fonts.front().get());
    }
    return copy;
}

// Two fonts are the same when they would be saved as the same bytes, whatever objects hold them.
WorkbookFont *Workbook::findOrAddFont(const WorkbookFont &font)
{
    const QByteArray form = savedForm(font);
    for (const auto &own : m_fonts) {
        if (savedForm(*own) == form)
            return own.get();
    }
    return createFont(&font);
}

WorkbookFormat *Workbook::findOrAddFormat(const WorkbookFormat &format)
{
    // Adopted before comparing, so that the saved form is built with the book's own font.
    // createFormat() adopts it once more, which then changes nothing.
    const WorkbookFormat wanted = adopted(format);
    const QByteArray form = savedForm(wanted);
    for (const auto &own : m_formats) {
        if (savedForm(*own) == form)
            return own.get();
    }
    return createFormat(&wanted);
}

QByteArray Workbook::savedForm(const WorkbookFont &font) const
{
    return m_fileFormat == Xls ? XlsWriter::fontBody(font) : XlsxWriter::fontElement(font, QString());
}

// The quote keeps a custom code apart from a built-in number: the code 14 gives "14 with a leading
// quote, the id 14 gives the bare digits. The zero bytes stop one part from running into the next.
QByteArray Workbook::savedForm(const WorkbookFormat &format) const
{
    // Custom number formats are numbered by their code when the book is saved.
    QByteArray form = format.numberFormatCode().isEmpty() ? QByteArray::number(format.numberFormatId())
                                                          : '"' + format.numberFormatCode().toUtf8();
    form += '\0';
    // The font as the writers take it: the book's own, else the default one.
    const WorkbookFont *font = fontIndex(format.font()) >= 0 ? format.font() : fontAt(0);
    if (font)
        form += savedForm(*font);
    form += '\0';
    form += m_fileFormat == Xls ? XlsWriter::xfBody(*this, format, 0, 0) : XlsxWriter::xfForm(*m_package, format);
    return form;
}

WorkbookFormat *Workbook::defaultFormat() const
{
    return m_formats.empty() ? nullptr : m_formats.front().get();
}

// An index out of range gives the default format, unlike fontAt(), which gives null.
WorkbookFormat *Workbook::formatAt(int index) const
{
    if (index < 0 || size_t(index) >= m_formats.size())
        return defaultFormat();
    return m_formats[size_t(index)].get();
}

int Workbook::formatIndex(const WorkbookFormat *format) const
{
    return m_formatIndex.value(format, -1);
}

WorkbookFont *Workbook::fontAt(int index) const
{
    if (index < 0 || size_t(index) >= m_fonts.size())
        return nullptr;
    return m_fonts[size_t(index)].get();
}

int Workbook::fontIndex(const WorkbookFont *font) const
{
    return m_fontIndex.value(font, -1);
}

// With year, month and day all 0 the result is a time alone: 12:00 gives 0.5. An invalid date
// gives 0.0 and its time is dropped.
double Workbook::packDateTime(int year, int month, int day, int hour, int minute, int second, int msec) const
{
    double days = 0.0;
    if (year != 0 || month != 0 || day != 0) {
        // QDate knows no such day and would call it invalid, so its serial is set by hand.
        if (!m_date1904 && year == 1900 && month == 2 && day == 29) {
            days = 60.0;
        } else {
            const QDate date(year, month, day);
            if (!date.isValid())
                return 0.0;
            if (m_date1904)
                days = double(Epoch1904.daysTo(date));
            else if (date < FirstMarch1900)
                days = double(Epoch1900.daysTo(date));
            else
                days = double(Epoch1900Late.daysTo(date));
        }
    }
    // Summed in 64 bits and not limited to one day: 36 hours add 1.5.
    const qint64 ms = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return days + double(ms) / double(MsecPerDay);
}

bool Workbook::unpackDateTime(double value, int *year, int *month, int *day, int *hour, int *minute,
                              int *second, int *msec) const
{
    if (!std::isfinite(value) || value < 0.0 || value >= MaxSerial + 1.0)
        return false;
    // Rounded to whole milliseconds before the split, so a carry reaches the date: 1.999999999999
    // becomes 172800000 ms, which is day 2 at 00:00 and not day 1 with 1000 ms in its last second.
    const qint64 total = qint64(std::llround(value * double(MsecPerDay)));
    const qint64 days = total / MsecPerDay;
    qint64 ms = total % MsecPerDay;
    // These stay 0 for a 1900 serial below 1, a time alone, which packDateTime() takes back in the
    // same form. In the 1904 system day 0 is a real date.
    int y = 0, mo = 0, d = 0;
    if (m_date1904) {
        const QDate date = Epoch1904.addDays(days);
        y = date.year();
        mo = date.month();
        d = date.day();
    } else if (days == 60) {
        y = 1900;
        mo = 2;
        d = 29;
    } else if (days > 0) {
        const QDate date = days < 60 ? Epoch1900.addDays(days) : Epoch1900Late.addDays(days);
        y = date.year();
        mo = date.month();
        d = date.day();
    }
    if (year)
        *year = y;
    if (month)
        *month = mo;
    if (day)
        *day = d;
    if (hour)
        *hour = int(ms / 3600000);
    // Reduced even when the caller passed null for the hour, since the smaller units are taken
    // from the remainder.
    ms %= 3600000;
    if (minute)
        *minute = int(ms / 60000);
    ms %= 60000;
    if (second)
        *second = int(ms / 1000);
    if (msec)
        *msec = int(ms % 1000);
    return true;
}

quint32 Workbook::internText(const QString &text)
{
    if (m_textStore) {
        // The store's writer finds an equal text written before, while that pays.
        appendText(text);
        // Each call adds a slot, so with a store equal texts get different indexes even where the
        // store shares them.
        return quint32(m_textSlots.size() - 1);
    }
    // Appending and truncating only mark the index stale. It is rebuilt here, so a bulk read that
    // never interns pays for no hashing.
    if (!m_textIndexBuilt) {
        m_textIndex.clear();
        m_textIndex.reserve(int(m_texts.size()));
        // Appended texts may repeat; the later insert replaces the earlier, so the last position
        // is the one found. Either index reads the same text.
        for (size_t i = 0; i < m_texts.size(); ++i)
            m_textIndex.insert(m_texts[i], quint32(i));
        m_textIndexBuilt = true;
    }
    const auto it = m_textIndex.constFind(text);
    if (it != m_textIndex.constEnd())
        return *it;
    const quint32 index = quint32(m_texts.size());
    m_texts.push_back(text);
    m_textIndex.insert(text, index);
    return index;
}

// Only for a book without a store; text() serves both. The reference lasts until the book's texts
// change.
const QString &Workbook::textAt(quint32 index) const
{
    static const QString empty;
    Q_ASSERT(!m_textStore);
    return index < m_texts.size() ? m_texts[index] : empty;
}

QString Workbook::text(quint32 index) const
{
    if (!m_textStore)
        return textAt(index);
    if (index >= m_textSlots.size())
        return QString();
    return CellView(m_textStore.get(), m_textSlots[index]).toString();
}

// Drops the texts held so far, so indexes handed out before no longer hold. It has to be called
// before the texts are read.
void Workbook::setTextStore(std::shared_ptr<TableTexts> store)
{
    m_textStore = std::move(store);
    m_texts.clear();
    m_textIndex.clear();
    m_textIndexBuilt = true;
    std::vector<quint32>().swap(m_textSlots);
}

void Workbook::reserveTexts(size_t count)
{
    if (m_textStore)
        m_textSlots.reserve(m_textSlots.size() + count);
    else
        m_texts.reserve(m_texts.size() + count);
}

// Adds the text without looking for an equal one, so indexes follow the order of the calls and
// repeats keep their own.
void Workbook::appendText(QString text)
{
    if (!m_textStore) {
        m_texts.push_back(std::move(text));
        m_textIndexBuilt = false;
        return;
    }
    // Through a column of the store that no table's cells are written through: its writer's
    // index of them is judged, and given up, on the book's texts alone.
    m_textSlots.push_back(CompactCells::encode(*m_textStore, ReadTable::bookTextsColumn, QStringView(text)));
}

void Workbook::truncateTexts(quint32 count)
{
    if (m_textStore) {
        // The texts stay in the store, unused: it only ever grows.
        if (count < m_textSlots.size())
            m_textSlots.resize(count);
        return;
    }
    if (count < m_texts.size()) {
        m_texts.resize(count);
        // The index still names the texts cut off, and internText() would return positions past
        // the end.
        m_textIndexBuilt = false;
    }
}

// Swapping with empty vectors gives the memory back, which clear() need not do. Indexes handed out
// before then read as empty texts.
void Workbook::releaseTexts()
{
    std::vector<QString>().swap(m_texts);
    m_textIndex = QHash<QString, quint32>();
    m_textIndexBuilt = false;
    std::vector<quint32>().swap(m_textSlots);
}

std::unique_ptr<Workbook> xlCreateBookW()
{
    return std::make_unique<Workbook>(Workbook::Xls);
}

std::unique_ptr<Workbook> xlCreateXMLBookW()
{
    return std::make_unique<Workbook>(Workbook::Xlsx);
}
