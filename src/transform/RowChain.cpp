#include "transform/RowChain.h"

#include "data/Parallel.h"
#include "data/RowBuilder.h"
#include "data/RowSink.h"
#include "data/TableRow.h"
#include "transform/RowMaker.h"

#include <algorithm>

// Each kind's part and the rows made of them so far.
class RowChain::Parts : public RowChain::Scratch
{
public:
    std::vector<std::unique_ptr<RowMaker::Part>> parts;
    // By kind: the rows it was given so far (fewer than read after a kind that leaves rows out).
    std::vector<int> given;
    // The rows the last kind made.
    int made = 0;
};

RowChain::RowChain(std::vector<std::shared_ptr<RowMaker>> makers) : m_makers(std::move(makers))
{
    m_placedFrom = m_makers.size();
    for (size_t k = 0; k < m_makers.size(); ++k) {
        if (m_makers[k]->needsPlace()) {
            m_placedFrom = k;
            break;
        }
    }
}

RowChain::~RowChain() = default;

int RowChain::startOnRowsRead(RowList &held, RowList &rows, int width,
                              const std::function<bool(const QStringList &)> &isHeader, QStringList &names)
{
    if (held.size() + rows.size() < 2 + sampleRows) {
        held.append(std::move(rows));
        return -1;
    }
    int from = 0;
    if (held.isEmpty()) {
        held.append(rows.at(0));
        from = 1;
    }
    // The first row of a table without a header would stay with the read and be made too.
    const QStringList first = held.view(0).toList();
    if (!isHeader(first))
        throw RowSink::Abandoned();
    names = RowSink::namesRead(first, true, width);
    QList<QStringList> next = RowSink::textsOf(held, 1, held.size(), width);
    next.append(RowSink::textsOf(rows, from, from + std::max(0, sampleRows - next.size()), width));
    if (!start(true, width, names, next))
        throw RowSink::Abandoned();
    return from;
}

bool RowChain::start(bool header, int width, QStringList &names, const QList<QStringList> &next)
{
    // The first row of a table without a header stays with the read besides: the kinds would
    // make its rows twice.
    if (!header)
        return false;
    // The first rows, as each kind gets them, for what the kinds decide of them.
    QList<QStringList> sample;
    for (int r = 0; r < next.size() && sample.size() < sampleRows; ++r) {
        sample.append(next.at(r));
        while (sample.last().size() < width)
            sample.last().append(QString());
    }
    for (size_t k = 0; k < m_makers.size(); ++k) {
        const std::shared_ptr<RowMaker> &maker = m_makers[k];
        const QStringList given = names;
        if (k != m_laterFor) {
            if (!maker->start(names, sample))
                return false;
        } else {
            // Its first rows and the later ones, each as wide as the names it is given.
            QList<QStringList> rows = sample;
            const int wide = names.size();
            for (QStringList row : qAsConst(m_later)) {
                if (row.size() > wide)
                    row.erase(row.begin() + wide, row.end());
                while (row.size() < wide)
                    row.append(QString());
                rows.append(std::move(row));
            }
            maker->setSampleWhole(true);
            if (!maker->start(names, rows))
                return false;
        }
        maker->keepNames(given, names);
        // Each row made in a list of its own, as the rows read are made in theirs.
        RowList made;
        for (const QStringList &row : sample) {
            RowBuilder builder(made, row.size());
            for (const QString &text : row)
                builder.append(text);
            made.append(builder.finish());
        }
        const RowPlaces places = made.places();
        const std::unique_ptr<RowMaker::Part> part = maker->part();
        QList<QStringList> kept;
        for (int r = 0; r < sample.size(); ++r) {
            maker->make(places.edit(r), kept.size(), *part);
            // The kinds after one that leaves rows out see only the rows it keeps.
            if (!part->takeLeftOut())
                kept.append(made.view(r).toList());
        }
        sample = std::move(kept);
    }
    m_given.assign(m_makers.size(), 0);
    return true;
}

void RowChain::setLaterRows(size_t kind, QList<QStringList> rows)
{
    m_laterFor = kind;
    m_later = std::move(rows);
}

int RowChain::rangeCount(qint64 count, qint64 rowsPerRange) const
{
    return needsPlace() ? 1 : Parallel::rangeCount(count, rowsPerRange);
}

void RowChain::forRanges(qint64 count, qint64 rowsPerRange,
                         const std::function<void(qint64, qint64, int)> &make) const
{
    if (needsPlace())
        make(0, count, 0);
    else
        Parallel::forRanges(count, rowsPerRange, make);
}

std::unique_ptr<RowChain::Scratch> RowChain::scratch() const
{
    auto parts = std::make_unique<Parts>();
    for (const std::shared_ptr<RowMaker> &maker : m_makers)
        parts->parts.push_back(maker->part());
    parts->given.assign(m_makers.size(), 0);
    return parts;
}

bool RowChain::makeBefore(const RowPlaces &rows, qint64 at, Scratch &scratch) const
{
    auto &parts = static_cast<Parts &>(scratch);
    for (size_t k = 0; k < m_placedFrom; ++k) {
        RowMaker::Part &part = *parts.parts[k];
        m_makers[k]->make(rows.edit(at), parts.given[k]++, part);
        if (part.takeLeftOut())
            return false;
    }
    if (!needsPlace())
        ++parts.made;
    return true;
}

bool RowChain::makeRest(const RowPlaces &rows, qint64 at, Scratch &scratch) const
{
    if (!needsPlace())
        return true;
    auto &parts = static_cast<Parts &>(scratch);
    for (size_t k = m_placedFrom; k < m_makers.size(); ++k) {
        RowMaker::Part &part = *parts.parts[k];
        const int index = parts.given[k]++;
        // The kinds that need it are given the row's place after the rows of the parts taken.
        if (m_makers[k]->needsPlace())
            m_makers[k]->placedMake(rows.edit(at), m_given[k] + index, part);
        else
            m_makers[k]->make(rows.edit(at), index, part);
        if (part.takeLeftOut())
            return false;
    }
    ++parts.made;
    return true;
}

void RowChain::taken(Scratch &scratch, qint64, qint64)
{
    auto &parts = static_cast<Parts &>(scratch);
    // Each kind's rows of the part follow those it was given in the parts before: the first kind
    // is given every row read, each after it the rows those before it kept.
    for (size_t k = 0; k < m_makers.size(); ++k) {
        const int given = parts.given[k];
        m_makers[k]->fold(*parts.parts[k], m_given[k], given);
        m_makers[k]->countRowsMade(k + 1 < m_makers.size() ? parts.given[k + 1] : parts.made);
        m_given[k] += given;
    }
    std::fill(parts.given.begin(), parts.given.end(), 0);
    parts.made = 0;
    for (size_t k = 0; k < m_makers.size(); ++k) {
        const qint64 most = m_makers[k]->mostRows();
        if (most >= 0 && m_given[k] > most)
            throw RowSink::Abandoned();
    }
}
