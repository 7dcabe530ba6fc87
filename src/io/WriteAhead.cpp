#include "io/WriteAhead.h"

#include "io/TextWriters.h"
#include "io/WriterBuffer.h"

class WriteAhead::EncodedPart : public RowSink::Part
{
public:
    explicit EncodedPart(const WriteOptions &options) : bytes(options) {}

    DelimitedUtf8Rows bytes;
    int width = 0; // every row was made this wide
    qint64 rows = 0;
    // Where the part's first row ends in the bytes, and the characters replaced in it: that row
    // may turn out to be the header.
    qint64 firstRowEnd = 0;
    int firstReplaced = 0;
    int replaced = 0;
};

WriteAhead::WriteAhead(const QString &path, const WriteOptions &options, HeaderRule isHeader)
    : m_path(path), m_options(options), m_isHeader(std::move(isHeader)), m_file(path)
{
    m_options.progress = WriteProgress();
    if (!DelimitedUtf8Rows::writes(m_options) || !m_file.open(QIODevice::WriteOnly))
        return;
    m_stream = std::make_unique<QTextStream>(&m_file);
    m_out = std::make_unique<WriterBuffer>(*m_stream, m_options.bom, m_options.codecName);
    m_open = m_out->directDevice() != nullptr;
}

WriteAhead::~WriteAhead() = default;

std::unique_ptr<RowSink::Part> WriteAhead::partRead(QList<QStringList> &rows, int width) const
{
    const int written = m_width.load();
    // A part wider than the rows written ends the writing: nothing of it is of use.
    if (rows.isEmpty() || (written >= 0 && width > written))
        return nullptr;
    auto part = std::make_unique<EncodedPart>(m_options);
    {
        const std::lock_guard<std::mutex> lock(m_spareMutex);
        if (!m_spare.empty()) {
            part->bytes.swapMemory(m_spare.back());
            m_spare.pop_back();
        }
    }
    part->width = written >= 0 ? written : width;
    part->rows = rows.size();
    for (QStringList &row : rows) {
        while (row.size() < part->width)
            row.append(QString());
        part->bytes.append(row, &part->replaced);
        if (&row == &rows.first()) {
            part->firstRowEnd = part->bytes.size();
            part->firstReplaced = part->replaced;
        }
    }
    // Made as wide as the rows written, the bytes are final: the rows go here, on this thread,
    // rather than on the one that writes. Before, they may have to be made again.
    if (written >= 0)
        rows = QList<QStringList>();
    return part;
}

void WriteAhead::takeRows(QList<QStringList> &kept, QList<QStringList> &rows, Part *given, int width)
{
    auto *part = static_cast<EncodedPart *>(given);
    qint64 skipped = 0;
    if (!hasStarted()) {
        // Parts appended so far were encoded before the width was known and still hold their rows.
        if (kept.size() + rows.size() < 2) {
            for (QStringList &row : rows) {
                kept.append(QStringList());
                kept.last().swap(row);
            }
            rows.clear();
            return;
        }
        if (kept.isEmpty()) {
            kept.append(QStringList());
            kept.last().swap(rows.first());
            skipped = 1;
        }
        start(kept.first(), width);
    }
    if (width > m_width.load())
        throw Abandoned();
    const int rowWidth = m_width.load();
    if (part && part->width == rowWidth) {
        const qint64 from = skipped > 0 ? part->firstRowEnd : 0;
        m_out->writeBytes(part->bytes.data() + from, part->bytes.size() - from);
        m_replaced += part->replaced - (skipped > 0 ? part->firstReplaced : 0);
        m_rowsWritten += part->rows - skipped;
        QByteArray memory;
        part->bytes.swapMemory(memory);
        const std::lock_guard<std::mutex> lock(m_spareMutex);
        m_spare.push_back(std::move(memory));
    } else {
        // Rows of a part narrower than the first, or read on this thread.
        DelimitedUtf8Rows bytes(m_options);
        for (auto row = rows.begin() + skipped; row != rows.end(); ++row) {
            while (row->size() < rowWidth)
                row->append(QString());
            bytes.append(*row, &m_replaced);
        }
        m_out->writeBytes(bytes.data(), bytes.size());
        m_rowsWritten += rows.size() - skipped;
    }
    rows = QList<QStringList>();
}

void WriteAhead::start(const QStringList &first, int width)
{
    m_width.store(width);
    // The names the table's header gives, and those of a table without one.
    const bool header = m_isHeader(first);
    QStringList names;
    names.reserve(width);
    for (int c = 0; c < width; ++c) {
        const QString name = header && c < first.size() ? first.at(c) : QString();
        names.append(name.isEmpty() ? QString::number(c + 1) : name);
    }
    DelimitedUtf8Rows lines(m_options);
    if (m_options.writeHeader)
        lines.append(names, &m_replaced);
    if (!header) {
        QStringList row = first;
        while (row.size() < width)
            row.append(QString());
        lines.append(row, &m_replaced);
    }
    m_out->writeBytes(lines.data(), lines.size());
}

WriteResult WriteAhead::commit()
{
    WriteResult result;
    m_out->finish();
    const bool written = m_stream->status() == QTextStream::Ok;
    m_out.reset();
    m_stream.reset();
    // A full disk or a lost folder shows only now, as for writeTable.
    if (!written || !m_file.commit()) {
        result.error = m_file.errorString();
        return result;
    }
    result.ok = true;
    const QString warning = DelimitedUtf8Rows(m_options).replacedWarning(m_replaced);
    if (!warning.isEmpty())
        result.warnings << warning;
    return result;
}
