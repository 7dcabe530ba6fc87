/*
 * Decides whether a single word of a name is a surname particle, a post-nominal or a form of
 * address. Each test normalises the word in its own way and looks it up in a hash set, so a set's
 * entries must be spelled exactly as its test leaves a word. The tests are independent and see no
 * neighbouring words: "Lt" and "Ms" pass both the post-nominal and the honorific test, so a caller
 * has to decide by position or by the order in which it asks.
 */
#include "transforms/column/NameWords.h"

#include <QSet>

namespace {

// The UTF-16 literals carry letters such as "ñ" and "ä" whatever the source encoding, and
// fromUtf16 reads each one up to its terminating zero. A word listed twice is stored once.
QSet<QString> wordSet(std::initializer_list<const char16_t *> words)
{
    QSet<QString> set;
    set.reserve(int(words.size()));
    for (const char16_t *word : words)
        set.insert(QString::fromUtf16(word));
    return set;
}

const QSet<QString> &surnameParticles()
{
    // A local static is initialised once even when several threads make the first call, and later
    // calls return a reference to the same set. Entries must be lower case, or the lookup can
    // never find them.
    static const QSet<QString> words = wordSet({
        u"auf", u"da", u"de", u"del", u"della", u"dem", u"den", u"der", u"di", u"du", u"la",
        u"le", u"ter", u"van", u"von",
    });
    return words;
}

const QSet<QString> &postNominals()
{
    // Entries must be lower case and free of dots, because the test removes every dot. Parentheses
    // survive it, which is why "hons" and "(hons)" are both listed. The numerals include single
    // letters, so an initial such as "V." matches as well.
    static const QSet<QString> words = wordSet({
        u"adc", u"ae", u"afc", u"afm", u"am", u"aprn", u"ara", u"arrc", u"ba", u"bart", u"bem",
        u"beng", u"bsc", u"bt", u"cb", u"cbe", u"cchem", u"cd", u"ceng", u"cfa", u"cgm", u"ch",
        u"cie", u"cisa", u"cissp", u"citp", u"cmath", u"cma", u"cmg", u"cpa", u"cpm", u"csi",
        u"cvo", u"dbe", u"dcb", u"dcm", u"dcmg", u"dcvo", u"dd", u"dfc", u"dfm", u"dip", u"dl",
        u"dnp", u"dphil", u"dsc", u"dsm", u"dso", u"ed", u"engtech", u"erd", u"esq", u"facs",
        u"fbcs", u"fca", u"fiee", u"fima", u"fras", u"frcp", u"frcs", u"frgs", u"frs", u"frsa",
        u"frsl", u"fsa", u"gbe", u"gc", u"gcb", u"gcie", u"gcmg", u"gcsi", u"gcvo", u"gm",
        u"grad", u"hons", u"(hons)", u"i", u"idsm", u"ieng", u"ii", u"iii", u"iom", u"iso", u"iv",
        u"ix", u"jp", u"jr", u"kbe", u"kc", u"kcb", u"kcie", u"kcmg", u"kcsg", u"kcsi", u"kcvo",
        u"kg", u"kp", u"kt", u"lg", u"lt", u"lvo", u"ma", u"mba", u"mbcs", u"mbe", u"mc", u"mch",
        u"md", u"mep", u"miee", u"mima", u"mla", u"mm", u"mp", u"mrcp", u"mrcs", u"ms", u"msc",
        u"msm", u"msp", u"mvo", u"mw", u"np", u"obe", u"obi", u"om", u"pc", u"pe", u"phd", u"pmp",
        u"ppra", u"pra", u"qc", u"qfsm", u"qgm", u"qhc", u"qhds", u"qhns", u"qhp", u"qhs", u"qpm",
        u"ra", u"raf", u"rafvr", u"rapc", u"rd", u"re", u"rm", u"rmr", u"rn", u"rnr", u"rrc",
        u"sgm", u"sj", u"snr", u"td", u"v", u"vc", u"vd", u"vi", u"vii", u"viii", u"vrd", u"ws",
        u"x",
    });
    return words;
}

const QSet<QString> &honorifics()
{
    // Entries may hold a dot inside, as "sig.ra" does, but must not end in one. Titles of several
    // words are covered word by word, which is why "the", "right" and "most" are here, while a
    // hyphenated title such as "vice-chancellor" is one entry.
    static const QSet<QString> words = wordSet({
        u"admiral", u"air", u"airman", u"alderman", u"ambassador", u"archbishop",
        u"archchancellor", u"archdeacon", u"archduke", u"assistant", u"associate", u"baron",
        u"baroness", u"baronet", u"bishop", u"brig", u"brigadier", u"brother", u"canon", u"capt",
        u"captain", u"cardinal", u"chairman", u"chairwoman", u"chancellor", u"chaplain", u"chief",
        u"cllr", u"col", u"colonel", u"commander", u"commissioner", u"commodore", u"constable",
        u"consul", u"corporal", u"councillor", u"count", u"countess", u"cpl", u"dame", u"deputy",
        u"director", u"distinguished", u"docteur", u"doctor", u"doktor", u"don", u"doña", u"dr",
        u"duchess", u"duke", u"earl", u"excellency", u"father", u"first", u"fr", u"frau", u"frl",
        u"fru", u"fräulein", u"gen", u"general", u"governor", u"grand", u"headmaster",
        u"headmistress", u"her", u"herr", u"highness", u"his", u"holiness", u"hon", u"honour",
        u"honourable", u"hr", u"inspector", u"judge", u"justice", u"lady", u"ladyship",
        u"learned", u"lieutenant", u"lt", u"lord", u"lordship", u"madam", u"madame",
        u"mademoiselle", u"maj", u"major", u"marchioness", u"marquess", u"marquis", u"marshal",
        u"marshall", u"master", u"mayor", u"maître", u"meneer", u"mevrouw", u"minister", u"miss",
        u"mlle", u"mme", u"mons", u"monsieur", u"monsignor", u"most", u"mr", u"mrs", u"ms",
        u"msgr", u"officer", u"pastor", u"pope", u"president", u"prince", u"princess", u"private",
        u"privy", u"prof", u"professor", u"provincial", u"provost", u"pvt", u"rabbi", u"rear",
        u"rector", u"rev", u"reverend", u"right", u"royal", u"second", u"senator", u"senhor",
        u"senhora", u"senior", u"sergeant", u"señor", u"señora", u"señorita", u"sgt", u"sheikh",
        u"sheriff", u"sig", u"sig.na", u"sig.ra", u"signor", u"signora", u"signorina", u"sir",
        u"sister", u"sr", u"sra", u"srita", u"superintendant", u"superintendent", u"the", u"vice",
        u"vice-chancellor", u"visc", u"viscount", u"viscountess", u"warden", u"warrant",
        u"yeoman", u"your",
    });
    return words;
}

} // namespace

bool isSurnameParticle(const QString &word)
{
    // Dots are kept here, unlike in the other two tests, so "van." is not a particle.
    // QString::toLower ignores the user's locale, so the answer is the same on every system.
    return surnameParticles().contains(word.toLower());
}

bool isPostNominal(const QString &word)
{
    QString normalised = word.toLower();
    normalised.remove(QLatin1Char('.'));
    return postNominals().contains(normalised);
}

bool isHonorific(const QString &word)
{
    QString normalised = word;
    // Only one final dot goes: "Dr." becomes "dr" and "Sig.ra" keeps its inner dot, which its
    // entry needs. An empty word passes through unchanged and is not found.
    if (normalised.endsWith(QLatin1Char('.')))
        normalised.chop(1);
    return honorifics().contains(normalised.toLower());
}

QRegularExpression nameSeparatorExpression()
{
    // The pattern object is built once, and the returned copy shares its data. One match spans a
    // whole run, so "Smith, John" splits into two words with no empty one between; a separator at
    // either end still yields an empty part in a plain split.
    static const QRegularExpression separator(QStringLiteral("[\\s,]+"));
    return separator;
}
